// Unwrapping and splitting of file contents as the engine sends them.

/** Files the engine writes itself; the interface never offers to edit them. */
export const engineWrittenIds: readonly string[] = ['STATUS', 'INDEX', 'TIMELINE'];

const OPEN_TAG = /^<quillanthorpe_data(?:\s[^>]*)?>(?:\r?\n)?/;
const CLOSE_TAG = '</quillanthorpe_data>';

/** The content inside the engine's data wrapper, or the text unchanged. */
export function stripDataWrapper(text: string | null | undefined): string {
  if (!text) return '';
  const trimmed = text.trim();
  const open = OPEN_TAG.exec(trimmed);
  if (!open) return text;
  const end = trimmed.lastIndexOf(CLOSE_TAG);
  if (end < open[0].length) return text;
  return trimmed.slice(open[0].length, end).replace(/\r?\n$/, '');
}

export interface FrontMatter {
  /** [key, value] pairs in file order. */
  fields: [string, string][];
  body: string;
  /** The front matter's own lines, without the fences. */
  raw: string;
}

const OPEN_FENCE = /^---\r?\n/;
const FIELD_LINE = /^([A-Za-z_][A-Za-z0-9_-]*):[ \t]*(.*)$/;
const LIST_LINE = /^\s*-\s+(.+)$/;

function unquote(value: string): string {
  return value.length >= 2 && value.startsWith('"') && value.endsWith('"') ? value.slice(1, -1) : value;
}

/** Where the front matter's lines end and the body begins, or null when the text has none. */
function frontMatterBounds(text: string): { start: number; end: number; body: number } | null {
  const open = OPEN_FENCE.exec(text);
  if (!open) return null;
  const start = open[0].length;
  // Line by line: a pattern with nested repetition backtracks without end on CR LF text that never closes.
  for (let pos = start, first = true; ; first = false) {
    const lineBreak = text.indexOf('\n', pos);
    const line = lineBreak === -1 ? text.slice(pos) : text.slice(pos, lineBreak).replace(/\r$/, '');
    if (line === '---') {
      // Two fence lines in a row open no front matter: it holds at least one line.
      if (first) return null;
      const end = text[pos - 2] === '\r' ? pos - 2 : pos - 1;
      return { start, end, body: lineBreak === -1 ? text.length : lineBreak + 1 };
    }
    if (lineBreak === -1) return null;
    pos = lineBreak + 1;
  }
}

export function parseFrontMatter(text: string): FrontMatter {
  const bounds = frontMatterBounds(text);
  if (!bounds) return { fields: [], body: text, raw: '' };
  const raw = text.slice(bounds.start, bounds.end);
  const fields: [string, string][] = [];
  for (const line of raw.split(/\r?\n/)) {
    const field = FIELD_LINE.exec(line);
    if (field) {
      fields.push([field[1] ?? '', unquote(field[2] ?? '')]);
      continue;
    }
    const item = LIST_LINE.exec(line);
    const last = fields[fields.length - 1];
    if (item && last) {
      const value = unquote(item[1] ?? '');
      last[1] = last[1] === '' ? value : `${last[1]}, ${value}`;
    }
  }
  return { fields, body: text.slice(bounds.body), raw };
}

export interface PlanItem {
  text: string;
  done: boolean;
}

export interface PlanPhase {
  name: string;
  done: number;
  total: number;
  items: PlanItem[];
}

const PHASE_LINE = /^##\s+(.+)$/;
const ITEM_LINE = /^\s*[-*]\s+\[([ xX])\]\s+(.+)$/;

/** The phases of a plan: "## " headings with their check-box items. */
export function parsePlan(text: string): PlanPhase[] {
  const phases: PlanPhase[] = [];
  let current: PlanPhase | null = null;
  for (const line of text.split(/\r?\n/)) {
    const heading = PHASE_LINE.exec(line);
    if (heading) {
      current = { name: (heading[1] ?? '').trim(), done: 0, total: 0, items: [] };
      phases.push(current);
      continue;
    }
    const item = ITEM_LINE.exec(line);
    if (item && current) {
      const done = item[1] !== ' ';
      current.items.push({ text: (item[2] ?? '').trim(), done });
      current.total += 1;
      if (done) current.done += 1;
    }
  }
  return phases.filter((phase) => phase.total > 0);
}
