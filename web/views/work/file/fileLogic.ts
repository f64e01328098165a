// The file page's pure logic: what is editable, which links and fields show, which diff lines show.
import type { RelatedFiles } from '../../../engine/types';
import { engineWrittenIds } from '../../../shell/kit/content';
import type { DiffLine } from '../../../shell/kit/diff';

/** Why a file cannot be edited here, or null when it can. */
export function readOnlyReason(id: string, type: string): 'engine' | 'asset' | null {
  if (engineWrittenIds.includes(id)) return 'engine';
  if (type === 'asset') return 'asset';
  return null;
}

export const readOnlyNotes: Record<'engine' | 'asset', string> = {
  engine: 'The engine writes this file itself after every change, so it cannot be edited here.',
  asset: 'Assets are edited in their own program; this note describes them.',
};

/** The front-matter keys the aside shows. */
export const shownKeys: readonly string[] = ['tags', 'owner', 'plan_phase', 'supersedes', 'superseded_by', 'topic'];

export function shownFields(fields: readonly [string, string][]): [string, string][] {
  return fields.filter(([key]) => shownKeys.includes(key));
}

export interface LinkedFile {
  id: string;
  title: string;
  type: string;
  direction: 'in' | 'out';
}

const MAX_LINKED = 16;

/** Outgoing links, then incoming ones; each id once, with the direction it first shows with. */
export function linkedFiles(related: RelatedFiles | null | undefined): LinkedFile[] {
  const seen = new Set<string>();
  const list: LinkedFile[] = [];
  const add = (refs: RelatedFiles['outgoing'] | undefined, direction: LinkedFile['direction']) => {
    for (const ref of refs ?? []) {
      if (seen.has(ref.id)) continue;
      seen.add(ref.id);
      list.push({ id: ref.id, title: ref.title, type: ref.type, direction });
    }
  };
  add(related?.outgoing, 'out');
  add(related?.incoming, 'in');
  return list.slice(0, MAX_LINKED);
}

export interface DiffRow {
  kind: DiffLine['t'];
  text: string;
}

const CONTEXT = 2;

/**
 * The lines a diff shows: each change with two lines either side, and a
 * "…" after a shown line where unchanged lines are left out. Empty when nothing changed.
 */
export function diffRows(lines: readonly DiffLine[]): DiffRow[] {
  const changed = lines.map((line) => line.t !== 'ctx');
  if (!changed.includes(true)) return [];
  const shown = lines.map((_line, i) => {
    for (let j = Math.max(0, i - CONTEXT); j <= Math.min(lines.length - 1, i + CONTEXT); j++) if (changed[j]) return true;
    return false;
  });
  const rows: DiffRow[] = [];
  lines.forEach((line, i) => {
    if (shown[i]) {
      const prefix = line.t === 'add' ? '+ ' : line.t === 'del' ? '- ' : '  ';
      rows.push({ kind: line.t, text: `${prefix}${line.s === '' ? ' ' : line.s}` });
    } else if (i > 0 && shown[i - 1]) {
      rows.push({ kind: 'ctx', text: '  …' });
    }
  });
  return rows;
}

/** The id in a file page's address, decoded exactly once ("%2F" in an id stays as it is). */
export function routeId(pathname: string): string {
  const raw = pathname.split('/')[3] ?? '';
  try {
    return decodeURIComponent(raw);
  } catch {
    return raw;
  }
}
