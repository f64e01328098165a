import { describe, expect, it } from 'vitest';
import type { TimelineEntry, TokenStats } from '../../../engine/types';
import { toCsv } from '../../../shell/kit/csv';
import {
  activityCsvRows,
  activityFileName,
  changedProjects,
  filterChoices,
  filterLines,
  kindLabel,
  mergeTimelines,
  projectBars,
  readLastVisit,
  savedPercent,
} from './activity';

const entry = (ts: string, id: string, extra: Partial<TimelineEntry> = {}): TimelineEntry => ({
  ts,
  id,
  agent: 'claude',
  event: 'started',
  text: `claude started ${id}`,
  ...extra,
});

const totals = (saved: number, full: number): TokenStats => ({
  calls: 1,
  tokens_used: full - saved,
  tokens_full_read: full,
  tokens_saved: saved,
  by_day: {},
  by_project: {},
});

describe('mergeTimelines', () => {
  it('sorts newest first; equal times keep the project order, then the engine order', () => {
    const merged = mergeTimelines([
      { slug: 'alpha', entries: [entry('2026-03-01T10:00:00Z', 'A1'), entry('2026-03-01T10:00:00Z', 'A2')] },
      { slug: 'beta', entries: [entry('2026-03-02T08:00:00Z', 'B1'), entry('2026-03-01T10:00:00Z', 'B2')] },
      { slug: 'gamma', entries: null },
      { slug: 'delta', entries: [entry('2026-03-01', 'D1')] },
    ]);
    expect(merged.map((line) => `${line.project}/${line.id}`)).toEqual([
      'beta/B1',
      'delta/D1',
      'alpha/A1',
      'alpha/A2',
      'beta/B2',
    ]);
  });
});

describe('filters', () => {
  const lines = mergeTimelines([
    {
      slug: 'alpha',
      entries: [
        entry('2026-03-03T00:00:00Z', 'A1', { agent: 'codex', event: 'done' }),
        entry('2026-03-02T00:00:00Z', 'A2', { event: 'session_start' }),
      ],
    },
    { slug: 'beta', entries: [entry('2026-03-01T00:00:00Z', 'B1', { agent: 'codex', event: 'done' })] },
  ]);

  it.each([
    [{ agent: '', project: '', kind: '' }, ['A1', 'A2', 'B1']],
    [{ agent: 'codex', project: '', kind: '' }, ['A1', 'B1']],
    [{ agent: 'codex', project: 'beta', kind: '' }, ['B1']],
    [{ agent: 'codex', project: 'alpha', kind: 'done' }, ['A1']],
    [{ agent: 'claude', project: '', kind: 'done' }, []],
  ])('%j keeps %j', (filters, ids) => expect(filterLines(lines, filters).map((line) => line.id)).toEqual(ids));

  it('offers each agent and event once, sorted, and names events with their first "_" as a blank', () => {
    expect(filterChoices(lines)).toEqual({ agents: ['claude', 'codex'], kinds: ['done', 'session_start'] });
    expect(kindLabel('session_start')).toBe('session start');
    expect(kindLabel('a_b_c')).toBe('a b_c');
  });
});

describe('CSV export', () => {
  it('writes exactly the lines given, in the file columns, safe for spreadsheets', () => {
    const lines = mergeTimelines([
      {
        slug: 'alpha',
        entries: [
          entry('2026-03-02T00:00:00Z', 'T1', { text: 'Fix "login", now', how: 'line one\nline two', why: '=cmd|calc' }),
          entry('2026-03-01T00:00:00Z', 'T2', { text: '@everyone' }),
        ],
      },
    ]);
    expect(toCsv(activityCsvRows(lines))).toBe(
      'time,project,agent,event,file,what,how,why\n' +
        '2026-03-02T00:00:00Z,alpha,claude,started,T1,"Fix ""login"", now","line one\nline two",\'=cmd|calc\n' +
        "2026-03-01T00:00:00Z,alpha,claude,started,T2,'@everyone,,\n",
    );
  });

  it('names the file by the UTC date', () => {
    expect(activityFileName(new Date('2026-03-03T23:59:00Z'))).toBe('quillanthorpe_activity_2026-03-03.csv');
  });
});

describe('figures', () => {
  it.each([
    [null, '—'],
    [totals(0, 0), '—'],
    [totals(300, 1200), '25.0%'],
  ])('the saved tile of %j reads %s', (stats, text) => expect(savedPercent(stats)).toBe(text));

  it('sizes project bars against the largest saver', () => {
    const stats = totals(0, 0);
    stats.by_project = { a: { tokens_saved: 50 }, b: { tokens_saved: 200 }, c: { tokens_saved: 0 } };
    expect(projectBars(stats)).toEqual([
      { slug: 'b', saved: 200, pct: 100 },
      { slug: 'a', saved: 50, pct: 25 },
      { slug: 'c', saved: 0, pct: 0 },
    ]);
  });

  it('counts updates, finished and decided per changed project, each agent once', () => {
    const changed = changedProjects({
      projects: [
        { project: 'quiet', entries: [] },
        {
          project: 'busy',
          entries: [
            entry('t', 'T1', { event: 'done', agent: 'claude' }),
            entry('t', 'D1', { event: 'decision', agent: 'codex' }),
            entry('t', 'T2', { event: 'done', agent: 'claude_code' }),
          ],
        },
      ],
    });
    expect(changed).toEqual([{ slug: 'busy', updates: 3, finished: 2, decided: 1, by: ['Claude', 'Codex'] }]);
  });
});

describe('readLastVisit', () => {
  it('reads the stored time, else a week before now', () => {
    const now = new Date('2026-03-10T12:00:00Z');
    expect(readLastVisit({ getItem: () => '2026-03-09T08:00:00.000Z' }, now)).toBe('2026-03-09T08:00:00.000Z');
    expect(readLastVisit({ getItem: () => null }, now)).toBe('2026-03-03T12:00:00.000Z');
  });
});
