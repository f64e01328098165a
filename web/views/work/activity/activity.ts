// The cross-project activity log: the merged timeline, its filters, its CSV
// rows and the figures of the last 30 days.
import type { ChangesReport, TimelineEntry, TokenStats } from '../../../engine/types';
import { formatNumber, parseDate } from '../../../shell/kit/format';
import { agentIdentity } from '../../../shell/kit/identity';
import { day } from '../brief/savings';
import type { ChartBar } from '../chart/chart';
import { dayLabel } from '../chart/dayLabel';

export const LAST_VISIT_KEY = 'quillanthorpe.lastVisit';
const WEEK_MS = 604_800_000;

/** The stored time of the last visit, else a week before now. */
export function readLastVisit(storage: Pick<Storage, 'getItem'>, now: Date = new Date()): string {
  let stored: string | null;
  try {
    stored = storage.getItem(LAST_VISIT_KEY);
  } catch {
    stored = null;
  }
  return stored || new Date(now.getTime() - WEEK_MS).toISOString();
}

const visitFormat = new Intl.DateTimeFormat('en-GB', {
  day: 'numeric',
  month: 'short',
  hour: '2-digit',
  minute: '2-digit',
});

/** "3 Mar, 09:05" (some ICU builds say "Sept"). */
export function visitLabel(iso: string): string {
  return visitFormat
    .formatToParts(parseDate(iso))
    .map((part) => (part.type === 'month' ? part.value.slice(0, 3) : part.value))
    .join('');
}

export interface ActivityLine extends TimelineEntry {
  /** The slug of the project the line belongs to. */
  project: string;
}

/** Every project's entries, newest first; equal times keep the project order, then the engine's. */
export function mergeTimelines(answers: readonly { slug: string; entries?: TimelineEntry[] | null }[]): ActivityLine[] {
  const lines = answers.flatMap(({ slug, entries }) => (entries ?? []).map((entry) => ({ ...entry, project: slug })));
  const times = new Map(lines.map((line) => [line, parseDate(line.ts).getTime()]));
  return lines.sort((a, b) => (times.get(b) ?? 0) - (times.get(a) ?? 0));
}

export interface ActivityFilters {
  agent: string;
  project: string;
  kind: string;
}

export const noFilters: ActivityFilters = { agent: '', project: '', kind: '' };

/** The lines whose agent, project and event equal the chosen values; an empty filter matches all. */
export function filterLines(lines: readonly ActivityLine[], filters: ActivityFilters): ActivityLine[] {
  return lines.filter(
    (line) =>
      (!filters.agent || line.agent === filters.agent) &&
      (!filters.project || line.project === filters.project) &&
      (!filters.kind || line.event === filters.kind),
  );
}

const distinctSorted = (values: string[]) => [...new Set(values)].sort();

/** The agents and events to filter by, each distinct and sorted as texts. */
export function filterChoices(lines: readonly ActivityLine[]): { agents: string[]; kinds: string[] } {
  return {
    agents: distinctSorted(lines.map((line) => line.agent)),
    kinds: distinctSorted(lines.map((line) => line.event)),
  };
}

/** An event with its first "_" as a blank: session_start reads session start. */
export function kindLabel(event: string): string {
  return event.replace('_', ' ');
}

/** One export row per line, in the columns of the file. */
export function activityCsvRows(lines: readonly ActivityLine[]): Record<string, string>[] {
  return lines.map((line) => ({
    time: line.ts,
    project: line.project,
    agent: line.agent,
    event: line.event,
    file: line.id,
    what: line.text ?? '',
    how: line.how ?? '',
    why: line.why ?? '',
  }));
}

export function activityFileName(now: Date = new Date()): string {
  return `quillanthorpe_activity_${now.toISOString().slice(0, 10)}.csv`;
}

/** tokens_saved of tokens_full_read with one decimal, or "—" without figures. */
export function savedPercent(stats: TokenStats | null): string {
  if (!stats || !stats.tokens_full_read) return '—';
  return `${((stats.tokens_saved / stats.tokens_full_read) * 100).toFixed(1)}%`;
}

/** One bar per day: the tokens sent, with the briefs and the tokens saved as detail. */
export function sentBars(stats: TokenStats | null, days: readonly string[]): ChartBar[] {
  return days.map((date) => {
    const d = day(stats, date);
    return {
      key: date,
      label: dayLabel(date),
      value: d.tokens_used,
      detail: [
        ['Briefs', formatNumber(d.calls)],
        ['Saved', formatNumber(d.tokens_saved)],
      ],
    };
  });
}

export interface ProjectBar {
  slug: string;
  saved: number;
  /** Width of the bar in percent of the largest saver. */
  pct: number;
}

/** The projects by tokens saved, largest first, the largest full width. */
export function projectBars(stats: TokenStats | null): ProjectBar[] {
  const entries = Object.entries(stats?.by_project ?? {}).map(([slug, value]) => ({
    slug,
    saved: value?.tokens_saved ?? 0,
  }));
  entries.sort((a, b) => b.saved - a.saved);
  const largest = Math.max(1, entries[0]?.saved ?? 0);
  return entries.map((entry) => ({ ...entry, pct: (entry.saved / largest) * 100 }));
}

export interface ChangedProject {
  slug: string;
  updates: number;
  finished: number;
  decided: number;
  /** Each agent's label once, in the order of first appearance. */
  by: string[];
}

/** The projects of the answer that changed, in its order. */
export function changedProjects(report: ChangesReport | null): ChangedProject[] {
  return (report?.projects ?? [])
    .filter((block) => (block.entries ?? []).length > 0)
    .map(({ project, entries }) => ({
      slug: project,
      updates: entries.length,
      finished: entries.filter((entry) => entry.event === 'done').length,
      decided: entries.filter((entry) => entry.event === 'decision').length,
      by: [...new Set(entries.map((entry) => agentIdentity(entry.agent).label))],
    }));
}
