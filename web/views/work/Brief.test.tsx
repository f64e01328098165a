import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { MemoryRouter, Route, Routes } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AppState } from '../../engine/app-state';
import type { BriefPreview, TokenStats } from '../../engine/types';
import { ShortcutProvider } from '../../shell/kit/shortcuts';
import { AppStateFor, testAdapter, testAppState, testProject } from '../../shell/kit/test-app';
import { lastDays } from './chart/chart';
import { Brief } from './Brief';
import { biggerBudget, smallerBudget } from './brief/budget';

const preview = (budget: number): BriefPreview => ({
  text: `# Demo brief at ${budget}`,
  ms: 12,
  tokens_used: 480,
  tokens_full_read: 12000,
  saved_pct: 96,
  files_included: 4,
  files_total: 9,
  stale: 1,
  conflicts: 0,
});

function stats(byDay: TokenStats['by_day'] = {}): TokenStats {
  return { calls: 0, tokens_used: 0, tokens_full_read: 0, tokens_saved: 0, by_day: byDay, by_project: {} };
}

function setup(overrides: Partial<AppState> = {}, path = '/brief/demo', answer: () => Promise<TokenStats> = async () => stats()) {
  const state = testAppState({ projects: [testProject('demo', 'Demo project')], ...overrides });
  const brief = vi.fn(async (_slug: string, budget: number) => preview(budget));
  const statsCall = vi.fn(answer);
  state.api.brief = brief;
  state.api.stats = statsCall;
  const view = render(
    <ShortcutProvider>
      <AppStateFor state={state}>
        <MemoryRouter initialEntries={[path]}>
          <Routes>
            <Route path="/brief/:slug" element={<Brief />} />
            <Route path="/brief" element={<Brief />} />
          </Routes>
        </MemoryRouter>
      </AppStateFor>
    </ShortcutProvider>,
  );
  return { state, brief, statsCall, view };
}

const settle = () => act(async () => vi.advanceTimersByTimeAsync(200));
const slider = () => screen.getByRole('slider', { name: /Token budget/ });

describe('budget keys', () => {
  it.each([
    [1500, 1000, 2500],
    [1200, 1000, 1500],
    [300, 600, 600],
    [600, 600, 1000],
    [4000, 2500, 4000],
    [2600, 2500, 4000],
  ])('from %s, [ gives %s and ] gives %s', (from, smaller, bigger) => {
    expect(smallerBudget(from)).toBe(smaller);
    expect(biggerBudget(from)).toBe(bigger);
  });
});

describe('Brief', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each([
    [2.3, 'built in 2.3 ms'],
    [0.4, 'built in 0.4 ms'],
    [1250, 'built in 1,250 ms'],
  ])('shows the build time %s as it comes', async (ms, text) => {
    const { brief } = setup();
    brief.mockImplementation(async (_slug: string, budget: number) => ({ ...preview(budget), ms }));
    await settle();
    fireEvent.keyDown(document.body, { key: ']' });
    await settle();
    expect(screen.getByText(text)).toBeInTheDocument();
  });

  it('shows the exact text, its statistics and this brief', async () => {
    setup();
    await settle();
    expect(screen.getByText('# Demo brief at 1500')).toHaveClass('brief-text');
    expect(screen.getByText('built in 12 ms')).toBeInTheDocument();
    const footer = screen.getByText(/tokens sent instead of 12,000/).closest('.saved-footer');
    expect(footer).toHaveTextContent('480 tokens sent instead of 12,00096.0% saved');
    const card = screen.getByRole('region', { name: 'This brief' });
    expect(card).toHaveTextContent('Files summarised4 of 9Out of date1Open conflicts0');
    expect(screen.getByRole('heading', { name: 'Brief preview' })).toBeInTheDocument();
    expect(screen.getByText('Demo project')).toBeInTheDocument();
  });

  it('fetches one brief 180 ms after the slider stops', async () => {
    const { brief } = setup();
    await settle();
    expect(brief).toHaveBeenCalledTimes(1);
    expect(brief).toHaveBeenLastCalledWith('demo', 1500, true);
    for (const value of ['1600', '1700', '1800', '1900']) {
      fireEvent.change(slider(), { target: { value } });
      await act(async () => vi.advanceTimersByTimeAsync(100));
    }
    expect(screen.getByRole('region', { name: 'Budget' })).toHaveTextContent('1,900');
    expect(brief).toHaveBeenCalledTimes(1);
    await act(async () => vi.advanceTimersByTimeAsync(79));
    expect(brief).toHaveBeenCalledTimes(1);
    await settle();
    expect(brief).toHaveBeenCalledTimes(2);
    expect(brief).toHaveBeenLastCalledWith('demo', 1900, true);
    expect(screen.getByText('# Demo brief at 1900')).toBeInTheDocument();
  });

  it('steps the budget with [ and ] and copies with c, toasting after the copy', async () => {
    const copy = vi.fn(async () => false);
    const { state, brief } = setup({ adapter: testAdapter({ copy }) });
    await settle();
    fireEvent.keyDown(window, { key: '[' });
    expect(slider()).toHaveValue('1000');
    fireEvent.keyDown(window, { key: ']' });
    fireEvent.keyDown(window, { key: ']' });
    expect(slider()).toHaveValue('2500');
    await settle();
    expect(brief).toHaveBeenLastCalledWith('demo', 2500, true);
    fireEvent.keyDown(window, { key: 'c' });
    await act(async () => undefined);
    expect(copy).toHaveBeenCalledWith('# Demo brief at 2500');
    expect(state.toast).toHaveBeenCalledWith(
      'Brief copied. Paste it into any AI chat to give it the whole project.',
      'ok',
    );
  });

  it('keeps the copy button disabled and the c key off until a brief is loaded', async () => {
    const copy = vi.fn(async () => true);
    const { brief } = setup({ adapter: testAdapter({ copy }) });
    brief.mockImplementation(() => new Promise(() => undefined));
    expect(screen.getByRole('button', { name: /Copy brief/ })).toBeDisabled();
    fireEvent.keyDown(window, { key: 'c' });
    expect(copy).not.toHaveBeenCalled();
  });

  it('shows the error with a retry instead of an earlier brief, and keeps the aside', async () => {
    const { brief } = setup();
    await settle();
    brief.mockRejectedValueOnce(new Error('The engine fell over.'));
    fireEvent.change(slider(), { target: { value: '2000' } });
    await settle();
    const card = screen.getByRole('region', { name: 'The exact text an AI receives' });
    expect(within(card).getByRole('alert')).toHaveTextContent('The engine fell over.');
    expect(screen.queryByText('# Demo brief at 1500')).toBeNull();
    expect(screen.getByRole('region', { name: 'This brief' })).toHaveTextContent('4 of 9');
    fireEvent.click(within(card).getByRole('button', { name: 'Try again' }));
    await settle();
    expect(screen.getByText('# Demo brief at 2000')).toBeInTheDocument();
  });

  it('sums the last 7 days of all projects', async () => {
    const [first, , , , , , today] = lastDays(7);
    const answer = stats({
      [first!]: { calls: 1, tokens_used: 100, tokens_full_read: 400, tokens_saved: 300 },
      [today!]: { calls: 2, tokens_used: 150, tokens_full_read: 600, tokens_saved: 450 },
      '2001-01-01': { calls: 9, tokens_used: 9, tokens_full_read: 9999, tokens_saved: 9990 },
    });
    const { statsCall } = setup({}, '/brief/demo', async () => answer);
    fireEvent.click(screen.getByRole('button', { name: 'Table' }));
    await settle();
    const week = screen.getByRole('region', { name: 'Saved this week' });
    expect(week).toHaveTextContent('75.0%');
    expect(week).toHaveTextContent('250 tokens sent instead of 1,000');
    expect(statsCall).toHaveBeenCalledWith(14);
    const rows = within(screen.getByRole('region', { name: 'Tokens saved per day' })).getAllByRole('row');
    expect(rows).toHaveLength(15);
    expect([...rows.at(-1)!.children].slice(1).map((cell) => cell.textContent)).toEqual(['450', '2', '150', '600']);
  });

  it('counts nothing in the week card when the stats fail before any answer', async () => {
    setup({}, '/brief/demo', async () => Promise.reject(new Error('no stats')));
    await settle();
    const week = screen.getByRole('region', { name: 'Saved this week' });
    expect(week).toHaveTextContent('—');
    expect(week).toHaveTextContent('No AI has read a brief yet this week.');
    expect(within(screen.getByRole('region', { name: 'Tokens saved per day' })).getByRole('alert')).toBeInTheDocument();
  });

  it('offers to create a project and fetches no brief when there is none', async () => {
    const { brief } = setup({ projects: [] }, '/brief');
    await settle();
    expect(screen.getByRole('heading', { name: 'No project yet' })).toBeInTheDocument();
    expect(screen.getByRole('link', { name: 'Create a project' })).toHaveAttribute('href', '/welcome');
    expect(brief).not.toHaveBeenCalled();
  });
});
