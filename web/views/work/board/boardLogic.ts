// The board's pure logic: its columns, the grouping of tasks and the engine call of a move.
import type { Task, TimelineEntry } from '../../../engine/types';
import type { PlanPhase } from '../../../shell/kit/content';

export type BoardStatus = 'planned' | 'active' | 'blocked' | 'done';

export interface BoardColumn {
  status: BoardStatus;
  label: string;
  color: string;
}

/** The columns left to right; the move keys step through them in this order. */
export const boardColumns: readonly BoardColumn[] = [
  { status: 'planned', label: 'Planned', color: 'var(--muted)' },
  { status: 'active', label: 'Active', color: 'var(--hi)' },
  { status: 'blocked', label: 'Blocked', color: 'var(--danger)' },
  { status: 'done', label: 'Done', color: 'var(--success)' },
];

/** The column index of a status; a status outside the four belongs to Planned. */
export function columnIndex(status: string): number {
  return Math.max(
    0,
    boardColumns.findIndex((column) => column.status === status),
  );
}

/** The tasks of each column: the engine's order, except Done, newest first. */
export function groupColumns(tasks: readonly Task[]): Record<BoardStatus, Task[]> {
  const groups: Record<BoardStatus, Task[]> = { planned: [], active: [], blocked: [], done: [] };
  for (const task of tasks) groups[boardColumns[columnIndex(task.status)]!.status].push(task);
  groups.done.sort((a, b) => String(b.updated ?? '').localeCompare(String(a.updated ?? '')));
  return groups;
}

/** The distinct agents of each file id, in the order they first occur in the timeline. */
export function agentsByTask(entries: readonly TimelineEntry[]): Map<string, string[]> {
  const map = new Map<string, string[]>();
  for (const entry of entries) {
    const agents = map.get(entry.id) ?? [];
    if (!agents.includes(entry.agent)) agents.push(entry.agent);
    map.set(entry.id, agents);
  }
  return map;
}

/** The status a card reaches by a step of the move keys, clamped to the first and last column. */
export function steppedStatus(status: string, step: number): BoardStatus {
  const index = Math.min(boardColumns.length - 1, Math.max(0, columnIndex(status) + step));
  return boardColumns[index]!.status;
}

export interface MoveWords {
  reason?: string;
  how?: string;
  why?: string;
}

/** Whether a move to this status still needs words from the user. */
export function needsWords(to: string, words: MoveWords): boolean {
  if (to === 'blocked') return !words.reason;
  if (to === 'done') return !words.how || !words.why;
  return false;
}

export type MoveCall =
  | { kind: 'finish'; body: { how_built: string; why: string } }
  | { kind: 'start' }
  | { kind: 'update'; body: { base_version: string; status: string; reason?: string } };

/** The engine call that moves the task: only an update carries the task's version. */
export function moveCall(task: Task, to: string, words: MoveWords): MoveCall {
  if (to === 'done') return { kind: 'finish', body: { how_built: words.how ?? '', why: words.why ?? '' } };
  if (task.status === 'planned' && to === 'active') return { kind: 'start' };
  const body: { base_version: string; status: string; reason?: string } = {
    base_version: task.version ?? '',
    status: to,
  };
  if (to === 'blocked') body.reason = words.reason ?? '';
  return { kind: 'update', body };
}

export function conflictText(title: string): string {
  return `Another agent changed "${title}" first. The board reloaded; try again.`;
}

export interface PhaseView {
  percent: number;
  tooltip: string;
  next: string;
}

/** What a phase card shows besides its name and counts. */
export function phaseView(phase: PlanPhase): PhaseView {
  const open = phase.items.filter((item) => !item.done);
  const percent = Math.round((phase.done / phase.total) * 100);
  return {
    percent,
    tooltip: open.length ? open.map((item) => `☐ ${item.text}`).join('\n') : 'All done',
    next: percent === 100 ? 'done' : `Next: ${open[0]?.text ?? ''}`,
  };
}

/** The file page of an id, encoded once. */
export function fileHref(slug: string, id: string): string {
  return `/file/${slug}/${encodeURIComponent(id)}`;
}
