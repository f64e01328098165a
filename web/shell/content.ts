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

// The opening fence, at least one line (possibly empty), then the first closing fence.
const FRONT_MATTER = /^---\r?\n([^\n]*?(?:\r?\n[^\n]*?)*?)\r?\n---(?:\r?\n|$)/;
const FIELD_LINE = /^([A-Za-z_][A-Za-z0-9_-]*):[ \t]*(.*)$/;
const LIST_LINE = /^\s*-\s+(.+)$/;

function unquote(value: string): string {
  return value.length >= 2 && value.startsWith('"') && value.endsWith('"') ? value.slice(1, -1) : value;
}

export function parseFrontMatter(text: string): FrontMatter {
  const match = FRONT_MATTER.exec(text);
  const raw = match?.[1] ?? '';
  // Two fence lines in a row open no front matter.
  if (!match || /^---\r?$/.test(raw.split('\n')[0] ?? '')) return { fields: [], body: text, raw: '' };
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
  return { fields, body: text.slice(match[0].length), raw };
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
