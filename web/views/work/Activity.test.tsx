import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import type { AppState } from '../../engine/app-state';
import type { ChangesReport, Timeline, TimelineEntry, TokenStats } from '../../engine/types';
import { AppStateFor, testAdapter, testAppState, testProject } from '../../shell/kit/test-app';
import { Activity } from './Activity';
import { LAST_VISIT_KEY } from './activity/activity';

const projects = [testProject('alpha', 'Alpha'), testProject('beta', 'Beta')];

const entry = (n: number, extra: Partial<TimelineEntry> = {}): TimelineEntry => ({
  ts: new Date(Date.UTC(2026, 2, 1, 0, 0, n)).toISOString(),
  id: `T${n}`,
  agent: 'claude',
  event: 'started',
  text: `Task ${n}`,
  ...extra,
});

interface Answers {
  timelines?: Record<string, TimelineEntry[] | Error>;
  changes?: ChangesReport;
  stats?: TokenStats | Error;
}

function setup(answers: Answers = {}, extra: Partial<AppState> = {}) {
  const state = testAppState({ projects, ...extra });
  state.api.changes = vi.fn(async () => answers.changes ?? { projects: [] });
  state.api.stats = vi.fn(async () => {
    if (answers.stats instanceof Error) throw answers.stats;
    return answers.stats ?? { calls: 0, tokens_used: 0, tokens_full_read: 0, tokens_saved: 0, by_day: {}, by_project: {} };
  });
  state.api.timeline = vi.fn(async (slug: string): Promise<Timeline> => {
    const answer = answers.timelines?.[slug] ?? [];
    if (answer instanceof Error) throw answer;
    return { entries: answer };
  });
  const view = render(
    <AppStateFor state={state}>
      <MemoryRouter>
        <Activity />
      </MemoryRouter>
    </AppStateFor>,
  );
  return { state, view };
}

const flush = () => act(async () => undefined);
const card = (name: string) => screen.getByRole('region', { name });

describe('Activity', () => {
  it('asks for the changes of the last 7 days on a first visit and stores the time when left', async () => {
    const before = Date.now();
    const { state, view } = setup();
    await flush();
    const since = Date.parse(vi.mocked(state.api.changes).mock.calls[0]![0]);
    expect(since).toBeGreaterThanOrEqual(before - 604_800_000);
    expect(since).toBeLessThanOrEqual(Date.now() - 604_800_000);
    expect(localStorage.getItem(LAST_VISIT_KEY)).toBeNull();
    view.unmount();
    expect(Date.parse(localStorage.getItem(LAST_VISIT_KEY)!)).toBeGreaterThanOrEqual(before);
  });

  it('asks for what changed since the stored visit, and shows changed projects only', async () => {
    localStorage.setItem(LAST_VISIT_KEY, '2026-03-01T09:05:00.000Z');
    const { state } = setup({
      changes: {
        projects: [
          { project: 'alpha', entries: [] },
          { project: 'beta', entries: [entry(1, { event: 'done' }), entry(2, { event: 'decision', agent: 'codex' })] },
        ],
      },
    });
    await flush();
    expect(state.api.changes).toHaveBeenCalledWith('2026-03-01T09:05:00.000Z');
    const since = card('Since your last visit');
    expect(within(since).getByRole('link', { name: 'Beta' })).toHaveAttribute('href', '/board/beta');
    expect(within(since).queryByRole('link', { name: 'Alpha' })).toBeNull();
    expect(since).toHaveTextContent('2 updates · 1 finished · 1 decided');
    expect(since).toHaveTextContent('By Claude, Codex');
  });

  it('says nothing changed when no project did', async () => {
    setup({ changes: { projects: [{ project: 'alpha', entries: [] }] } });
    await flush();
    expect(card('Since your last visit')).toHaveTextContent('Nothing changed. Every project is as you left it.');
  });

  it('shows dashes and the no-brief text when the stats fail, with the error on the chart card', async () => {
    setup({ stats: new Error('stats are down') });
    await flush();
    expect([...document.querySelectorAll('.tile .v')].map((v) => v.textContent)).toEqual(['—', '—', '—', '—']);
    expect(within(card('Tokens sent per day')).getByRole('alert')).toHaveTextContent('stats are down');
    expect(card('Saved by project')).toHaveTextContent('No AI has read a brief in the last 30 days.');
  });

  it('fills the tiles and the project bars from the stats', async () => {
    setup({
      stats: {
        calls: 1234,
        tokens_used: 900,
        tokens_full_read: 1200,
        tokens_saved: 300,
        by_day: {},
        by_project: { alpha: { tokens_saved: 100 }, beta: { tokens_saved: 200 } },
      },
    });
    await flush();
    expect([...document.querySelectorAll('.tile .v')].map((v) => v.textContent)).toEqual(['1,234', '900', '1,200', '25.0%']);
    const rows = [...card('Saved by project').querySelectorAll('.bar-row')];
    expect(rows.map((row) => [row.textContent, (row.querySelector('.track > span') as HTMLElement).style.width])).toEqual([
      ['Beta200', '100%'],
      ['Alpha100', '50%'],
    ]);
  });

  it('merges every timeline, filters it and exports exactly the filtered lines', async () => {
    const saveText = vi.fn();
    setup(
      {
        timelines: {
          alpha: [entry(3, { agent: 'codex', event: 'session_start' }), entry(1)],
          beta: [entry(2, { agent: 'codex', event: 'done' })],
        },
      },
      { adapter: testAdapter({ saveText }) },
    );
    await flush();
    const timeline = card('Timeline');
    expect(within(timeline).getAllByRole('listitem')).toHaveLength(3);
    const kinds = within(timeline).getByRole('combobox', { name: 'Filter by kind' });
    expect([...kinds.querySelectorAll('option')].map((o) => o.textContent)).toEqual(['Every kind', 'done', 'session start', 'started']);
    const agents = within(timeline).getByRole('combobox', { name: 'Filter by AI' });
    expect([...agents.querySelectorAll('option')].map((o) => o.textContent)).toEqual(['Every AI', 'Claude', 'Codex']);
    fireEvent.change(agents, { target: { value: 'codex' } });
    fireEvent.change(within(timeline).getByRole('combobox', { name: 'Filter by project' }), { target: { value: 'beta' } });
    expect(within(timeline).getAllByRole('listitem')).toHaveLength(1);
    fireEvent.click(screen.getByRole('button', { name: 'Export CSV' }));
    const [name, text, type] = saveText.mock.calls[0]!;
    expect(name).toBe(`quillanthorpe_activity_${new Date().toISOString().slice(0, 10)}.csv`);
    expect(type).toBe('text/csv');
    expect(text).toBe(`time,project,agent,event,file,what,how,why\n${entry(2).ts},beta,codex,done,T2,Task 2,,\n`);
    fireEvent.change(within(timeline).getByRole('combobox', { name: 'Filter by kind' }), { target: { value: 'started' } });
    expect(within(timeline).getByText('No timeline lines match these filters.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Export CSV' })).toBeDisabled();
  });

  it('names the saved file in a toast and shows it in its folder on request', async () => {
    const saved = { file: 'quillanthorpe_activity_2026-03-01 (2).csv', path: '/home/u/Downloads/quillanthorpe_activity_2026-03-01 (2).csv' };
    const showInFolder = vi.fn(async () => undefined);
    const { state } = setup(
      { timelines: { alpha: [entry(1)] } },
      { adapter: testAdapter({ saveText: async () => saved, showInFolder }) },
    );
    await flush();
    expect(screen.queryByRole('button', { name: 'Show in folder' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Export CSV' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Show in folder' }));
    expect(state.toast).toHaveBeenCalledWith('Saved quillanthorpe_activity_2026-03-01 (2).csv', 'ok');
    expect(showInFolder).toHaveBeenCalledWith(saved.path);
  });

  it('says why when the export was not saved, and offers no folder', async () => {
    const { state } = setup(
      { timelines: { alpha: [entry(1)] } },
      {
        adapter: testAdapter({
          saveText: () => Promise.reject(new Error('The download folder /x cannot be used')),
          showInFolder: vi.fn(),
        }),
      },
    );
    await flush();
    fireEvent.click(screen.getByRole('button', { name: 'Export CSV' }));
    await flush();
    expect(state.toast).toHaveBeenCalledWith('The export was not saved: The download folder /x cannot be used', 'bad');
    expect(screen.queryByRole('button', { name: 'Show in folder' })).toBeNull();
  });

  it('shows the newest 300 of 450 lines and exports all 450', async () => {
    const saveText = vi.fn();
    const many = Array.from({ length: 450 }, (_, n) => entry(n));
    setup({ timelines: { alpha: many } }, { adapter: testAdapter({ saveText }) });
    await flush();
    expect(within(card('Timeline')).getAllByRole('listitem')).toHaveLength(300);
    expect(card('Timeline')).toHaveTextContent('Showing the newest 300 of 450. Export CSV for all of them.');
    fireEvent.click(screen.getByRole('button', { name: 'Export CSV' }));
    expect((saveText.mock.calls[0]![1] as string).trimEnd().split('\n')).toHaveLength(451);
  });

  it('shows the error for the whole timeline when one project fails, and keeps the rest', async () => {
    setup({ timelines: { alpha: [entry(1)], beta: new Error('beta is unreachable') } });
    await flush();
    expect(within(card('Timeline')).getByRole('alert')).toHaveTextContent('beta is unreachable');
    expect(within(card('Timeline')).queryByRole('listitem')).toBeNull();
    expect(card('Since your last visit')).toHaveTextContent('Nothing changed.');
  });
});
