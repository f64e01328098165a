// One project file as the engine sees it: its front matter fields, body,
// id, links, size in tokens, content version and check list.
import crypto from 'node:crypto';
import { parseFrontMatter, asList } from './frontmatter.mjs';

export const versionOf = (text) => crypto.createHash('sha256').update(text, 'utf8').digest('hex');
export const estimateTokens = (text) => Math.ceil(text.length / 4);

const WIKI_LINK = /\[\[([^\]|#]+)(?:#[^\]|]*)?(?:\|[^\]]*)?\]\]/g;

function checklistOf(body) {
  let done = 0;
  let total = 0;
  for (const match of body.matchAll(/^\s*[-*]\s+\[( |x|X)\]\s+\S/gm)) {
    total += 1;
    if (match[1] !== ' ') done += 1;
  }
  return { done, total };
}

export function firstHeading(body) {
  return /^#\s+(.+)$/m.exec(body)?.[1].trim();
}

/** One stored file as the engine sees it. */
export function describe(relative, text) {
  const parsed = parseFrontMatter(text);
  const f = parsed.fields;
  const id = typeof f.id === 'string' && f.id !== '' ? f.id : relative.replace(/\.md$/, '');
  const wiki = [...parsed.body.matchAll(WIKI_LINK)].map((m) => m[1].trim());
  const links = [...new Set([...asList(f.links), ...wiki])].filter((link) => link !== id);
  return {
    id,
    path: relative,
    text,
    fields: f,
    body: parsed.body,
    error: parsed.error,
    type: typeof f.type === 'string' && f.type ? f.type : 'note',
    status: typeof f.status === 'string' && f.status ? f.status : 'active',
    title: typeof f.title === 'string' && f.title ? f.title : firstHeading(parsed.body) ?? id,
    summary: typeof f.summary === 'string' ? f.summary : '',
    updated: typeof f.updated === 'string' ? f.updated : '',
    author: typeof f.author === 'string' ? f.author : '',
    links,
    tokens: estimateTokens(text),
    version: versionOf(text),
    checklist: checklistOf(parsed.body),
  };
}

/** What the index keeps of a stored file: all that describe gives but its text and body. */
export function entryOf(relative, text) {
  const { text: _text, body: _body, ...entry } = describe(relative, text);
  // Texts cut from the file keep the whole file in memory; copies do not.
  // The copy keeps one string for each value (an id or title is also a field).
  const kept = new Map();
  const once = (_key, value) => {
    if (typeof value !== 'string') return value;
    if (!kept.has(value)) kept.set(value, value);
    return kept.get(value);
  };
  return JSON.parse(JSON.stringify(entry), once);
}
