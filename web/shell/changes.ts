import type { ChangesReport, TimelineEntry } from '../engine/types';

/** The timeline events that the what's-new dialog lists, with their verbs. */
export const changeVerbs: Readonly<Record<string, string>> = {
  done: 'finished',
  decision: 'decided',
  blocked: 'blocked',
  started: 'started',
  superseded: 'replaced',
};

export interface ChangeSummary {
  project: string;
  updates: number;
  finished: number;
  decided: number;
  blocked: number;
  /** Distinct agent ids, in order of first appearance. */
  who: string[];
  lines: TimelineEntry[];
}

/** One summary per project with entries, busiest first (finished plus decided, then updates). */
export function summarizeChanges(report: ChangesReport | null | undefined, lines = 3): ChangeSummary[] {
  const summaries: ChangeSummary[] = [];
  for (const { project, entries = [] } of report?.projects ?? []) {
    if (entries.length === 0) continue;
    const count = (event: string) => entries.filter((entry) => entry.event === event).length;
    summaries.push({
      project,
      updates: entries.length,
      finished: count('done'),
      decided: count('decision'),
      blocked: count('blocked'),
      who: [...new Set(entries.map((entry) => entry.agent))],
      lines: entries.filter((entry) => Object.hasOwn(changeVerbs, entry.event)).slice(0, lines),
    });
  }
  return summaries.sort((a, b) => b.finished + b.decided - (a.finished + a.decided) || b.updates - a.updates);
}
