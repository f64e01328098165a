// Front matter of project files: `key: value` lines and `- item` lists
// between two "---" lines, then the markdown body.

const KEY = /^([A-Za-z_][A-Za-z0-9_-]*):\s*(.*)$/;
const ITEM = /^\s+-\s+(.*)$/;

function unquote(value) {
  const text = value.trim();
  if (text.length >= 2 && text.startsWith('"') && text.endsWith('"')) {
    try {
      return JSON.parse(text);
    } catch {
      return text.slice(1, -1);
    }
  }
  return text;
}

/** {fields (key -> text or list), body, hasFrontMatter, error} */
export function parseFrontMatter(text) {
  const lines = text.split(/\r?\n/);
  if (lines[0] !== '---') return { fields: {}, body: text, hasFrontMatter: false, error: null };
  const end = lines.indexOf('---', 1);
  if (end < 0) return { fields: {}, body: text, hasFrontMatter: false, error: 'The front matter has no closing --- line.' };
  const fields = {};
  let last = null;
  for (const line of lines.slice(1, end)) {
    const key = KEY.exec(line);
    if (key) {
      last = key[1];
      fields[last] = key[2].trim() === '' ? [] : unquote(key[2]);
      continue;
    }
    const item = ITEM.exec(line);
    if (item && last !== null) {
      if (!Array.isArray(fields[last])) fields[last] = fields[last] === '' ? [] : [fields[last]];
      fields[last].push(unquote(item[1]));
    }
  }
  for (const [key, value] of Object.entries(fields)) if (Array.isArray(value) && value.length === 0) fields[key] = '';
  return { fields, body: lines.slice(end + 1).join('\n'), hasFrontMatter: true, error: null };
}

function quote(value) {
  const text = String(value).replace(/[\r\n]+/g, ' ');
  return /^[\s"'[{#&*!|>%@`-]|:\s|\s$|^$/.test(text) ? JSON.stringify(text) : text;
}

export function serializeFrontMatter(fields, body) {
  const lines = ['---'];
  for (const [key, value] of Object.entries(fields)) {
    if (value === undefined || value === null) continue;
    if (Array.isArray(value)) {
      lines.push(`${key}:`);
      for (const item of value) lines.push(`  - ${quote(item)}`);
    } else {
      lines.push(`${key}: ${quote(value)}`);
    }
  }
  lines.push('---');
  return `${lines.join('\n')}\n${body.replace(/^\n+/, '')}`;
}

/** A field as a list: a "- item" list, "[a, b]" or "a, b". */
export function asList(value) {
  if (Array.isArray(value)) return value;
  if (!value) return [];
  const text = String(value).trim().replace(/^\[(.*)\]$/, '$1');
  return text.split(',').map((item) => item.trim().replace(/^"(.*)"$/, '$1')).filter(Boolean);
}
