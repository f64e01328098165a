import { act, configure, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import type { AppState } from '../../engine/app-state';
import { ApiError, EngineClient } from '../../engine/client';
import type { IndexEntry, TimelineEntry } from '../../engine/types';
import { ShortcutProvider } from '../../shell/kit/shortcuts';
import { AppStateFor, testAppState, testProject } from '../../shell/kit/test-app';
import { Board } from './Board';

// These pages wait for several fetches; give a loaded machine time to answer them.
configure({ asyncUtilTimeout: 5000 });

function task(id: string, status: string, extra: Partial<IndexEntry> = {}): IndexEntry {
  return {
    id,
    type: 'task',
    status,
    title: `Task ${id}`,
    summary: `About ${id}. More.`,
    tokens: 10,
    updated: '2026-01-02',
    version: `v-${id}`,
    ...extra,
  };
}

const PLAN = '# Plan\n\n## Build\n- [x] one\n- [x] two\n- [x] three\n- [ ] four\n\n## Ship\n- [x] only\n';

interface FakeOptions {
  tasks?: IndexEntry[];
  decisions?: IndexEntry[];
  timeline?: TimelineEntry[];
}

/** A client whose answers come from memory; the move calls are spies. */
function fakeClient({ tasks = [], decisions = [], timeline = [] }: FakeOptions = {}) {
  const api = new EngineClient('http://engine.test/v1', () => 't');
  const index = vi.spyOn(api, 'index').mockImplementation(async (_slug, filter) =>
    filter?.type === 'task' ? tasks : filter?.type === 'decision' ? decisions : [],
  );
  vi.spyOn(api, 'read').mockResolvedValue({ content: PLAN } as never);
  vi.spyOn(api, 'timeline').mockResolvedValue({ entries: timeline });
  const startTask = vi.spyOn(api, 'startTask').mockResolvedValue({});
  const updateTask = vi.spyOn(api, 'updateTask').mockResolvedValue({});
  const finishTask = vi.spyOn(api, 'finishTask').mockResolvedValue({});
  return { api, index, startTask, updateTask, finishTask };
}

function Where() {
  return <output data-testid="where">{useLocation().pathname}</output>;
}

function boardTree(state: AppState, slug = 'web') {
  return (
    <ShortcutProvider>
      <AppStateFor state={state}>
        <MemoryRouter initialEntries={[`/board/${slug}`]}>
          <Routes>
            <Route path="/board/:slug" element={<Board />} />
            <Route path="*" element={null} />
          </Routes>
          <Where />
        </MemoryRouter>
      </AppStateFor>
    </ShortcutProvider>
  );
}

function renderBoard(state: AppState, slug = 'web') {
  return render(boardTree(state, slug));
}

function column(label: string) {
  return screen.getByRole('region', { name: `${label} tasks` });
}

function card(title: string) {
  return screen.getByRole('button', { name: new RegExp(`^${title}\\.`) });
}

async function pressOn(title: string, key: 'ArrowLeft' | 'ArrowRight') {
  const target = card(title);
  act(() => target.focus());
  fireEvent.keyDown(target, { key, altKey: true });
}

function setup(options: FakeOptions = {}) {
  const client = fakeClient(options);
  const state = testAppState({ api: client.api, projects: [testProject('web', 'Web app')] });
  renderBoard(state);
  return { ...client, state };
}

describe('Board', () => {
  it('groups the tasks into the four columns, Done newest first and unknown statuses in Planned', async () => {
    setup({
      tasks: [
        task('a', 'planned'),
        task('b', 'review'),
        task('c', 'done', { updated: '2026-01-01' }),
        task('d', 'done', { updated: '2026-03-01' }),
        task('e', 'active'),
      ],
    });
    await screen.findByText('Task a');
    const titles = (label: string) =>
      [...column(label).querySelectorAll('.task-card .title')].map((el) => el.textContent);
    expect(titles('Planned')).toEqual(['Task a', 'Task b']);
    expect(titles('Active')).toEqual(['Task e']);
    expect(titles('Done')).toEqual(['Task d', 'Task c']);
    expect(within(column('Blocked')).getByText('Drop a card here')).toBeInTheDocument();
    expect(within(column('Done')).getByText('2')).toHaveClass('count');
  });

  it('draws a long board a screenful first, then every card and decision in order', async () => {
    const many = <T,>(count: number, make: (i: number) => T): T[] => Array.from({ length: count }, (_, i) => make(i));
    setup({
      tasks: [...many(150, (i) => task(`p${i}`, 'planned')), ...many(3, (i) => task(`a${i}`, 'active'))],
      decisions: many(130, (i) => ({ ...task(`d${i}`, 'active'), type: 'decision', title: `Decision ${i}` })),
    });
    await screen.findByText('Task p0');
    const titles = (label: string) =>
      [...column(label).querySelectorAll('.task-card .title')].map((el) => el.textContent);
    expect(titles('Planned').length).toBeLessThan(150);
    expect(within(column('Planned')).getByText('150')).toHaveClass('count');
    expect(titles('Active')).toEqual(['Task a0', 'Task a1', 'Task a2']);
    await waitFor(() => expect(titles('Planned')).toHaveLength(150));
    expect(titles('Planned')).toEqual(many(150, (i) => `Task p${i}`));
    const decisions = screen.getByRole('region', { name: 'Decisions in force' });
    await waitFor(() => expect(decisions.querySelectorAll('.decision-row')).toHaveLength(130));
    expect(decisions.querySelector('.decision-row:last-child b')).toHaveTextContent('Decision 129');
  });

  it('shows each plan phase with its share, next item and open items', async () => {
    setup();
    const bar = await screen.findByRole('progressbar', { name: 'Build' });
    expect(bar).toHaveAttribute('aria-valuenow', '75');
    const build = bar.closest('.phase') as HTMLElement;
    expect(build).toHaveAttribute('title', '☐ four');
    expect(within(build).getByText('3/4')).toBeInTheDocument();
    expect(within(build).getByText('Next: four')).toBeInTheDocument();
    const ship = screen.getByRole('progressbar', { name: 'Ship' }).closest('.phase') as HTMLElement;
    expect(ship).toHaveAttribute('title', 'All done');
    expect(within(ship).getByText('done')).toHaveClass('next');
  });

  it.each([
    ['Planned to Active starts the task without a version', 'planned', 'ArrowRight', 'start', undefined],
    [
      'Blocked to Active updates it with its version',
      'blocked',
      'ArrowLeft',
      'update',
      { base_version: 'v-x', status: 'active' },
    ],
    ['Active to Planned updates it with its version', 'active', 'ArrowLeft', 'update', { base_version: 'v-x', status: 'planned' }],
    ['an unknown status steps from Planned to Active', 'review', 'ArrowRight', 'update', { base_version: 'v-x', status: 'active' }],
  ] as const)('%s', async (_name, status, key, call, body) => {
    const client = setup({ tasks: [task('x', status)] });
    await screen.findByText('Task x');
    await pressOn('Task x', key);
    if (call === 'start') {
      await waitFor(() => expect(client.startTask).toHaveBeenCalledWith('web', 'x'));
      expect(client.updateTask).not.toHaveBeenCalled();
    } else {
      await waitFor(() => expect(client.updateTask).toHaveBeenCalledWith('web', 'x', body));
      expect(client.startTask).not.toHaveBeenCalled();
    }
    await waitFor(() => expect(client.state.toast).toHaveBeenCalledWith(expect.stringMatching(/^Task x → /), 'ok'));
    expect(client.state.refreshProjects).toHaveBeenCalled();
  });

  it.each([
    ['Done with alt+right', 'done', 'ArrowRight'],
    ['Planned with alt+left', 'planned', 'ArrowLeft'],
    ['an unknown status with alt+left', 'review', 'ArrowLeft'],
  ] as const)('sends nothing at the edge: %s', async (_name, status, key) => {
    const client = setup({ tasks: [task('x', status)] });
    await screen.findByText('Task x');
    await pressOn('Task x', key);
    await act(async () => undefined);
    expect(client.startTask).not.toHaveBeenCalled();
    expect(client.updateTask).not.toHaveBeenCalled();
    expect(client.state.toast).not.toHaveBeenCalled();
  });

  it('uses the version in a move answer for the next move, before the board has refetched', async () => {
    const client = setup({ tasks: [task('x', 'planned')] });
    await screen.findByText('Task x');
    // From now on the refetch is slow: it never answers within the test.
    client.index.mockImplementation(() => new Promise(() => undefined));
    client.startTask.mockResolvedValueOnce({ ok: true, id: 'x', version: 'v-after-start' });
    await pressOn('Task x', 'ArrowRight');
    await waitFor(() => expect(client.state.toast).toHaveBeenCalledWith('Task x → Active', 'ok'));
    await act(async () => undefined);
    await pressOn('Task x', 'ArrowLeft');
    await waitFor(() =>
      expect(client.updateTask).toHaveBeenCalledWith('web', 'x', { base_version: 'v-after-start', status: 'planned' }),
    );
  });

  it('keeps the focus on a card moved by keys, so the next key moves it on', async () => {
    const tasks = [task('x', 'planned')];
    const client = setup({ tasks });
    client.startTask.mockImplementation(async () => {
      tasks[0] = task('x', 'active');
      return {};
    });
    await screen.findByText('Task x');
    await pressOn('Task x', 'ArrowRight');
    await waitFor(() => expect(within(column('Active')).getByRole('button', { name: /^Task x\./ })).toHaveFocus());
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowRight', altKey: true });
    expect(screen.getByRole('dialog', { name: 'What is blocking “Task x”?' })).toBeInTheDocument();
    expect(client.startTask).toHaveBeenCalledTimes(1);
  });

  function drag(title: string, label: string) {
    const data = { setData: vi.fn(), effectAllowed: '' };
    fireEvent.dragStart(card(title), { dataTransfer: data });
    fireEvent.dragOver(column(label), { dataTransfer: data });
    expect(column(label)).toHaveClass('drop');
    fireEvent.drop(column(label), { dataTransfer: data });
    return data;
  }

  it('asks why a dragged card is blocked and sends the reason trimmed with the version', async () => {
    const client = setup({ tasks: [task('x', 'active')] });
    await screen.findByText('Task x');
    const data = drag('Task x', 'Blocked');
    expect(data.setData).toHaveBeenCalledWith('text/plain', 'x');
    const dialog = screen.getByRole('dialog', { name: 'What is blocking “Task x”?' });
    const submit = within(dialog).getByRole('button', { name: 'Mark blocked' });
    fireEvent.change(within(dialog).getByLabelText('Reason'), { target: { value: '   ' } });
    expect(submit).toBeDisabled();
    fireEvent.change(within(dialog).getByLabelText('Reason'), { target: { value: '  waiting on DNS \n' } });
    fireEvent.click(submit);
    await waitFor(() =>
      expect(client.updateTask).toHaveBeenCalledWith('web', 'x', {
        base_version: 'v-x',
        status: 'blocked',
        reason: 'waiting on DNS',
      }),
    );
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(within(column('Blocked')).getByText('Task x')).toBeInTheDocument();
  });

  it('leaves the card where it was when the dialog is cancelled, and drops on its own column send nothing', async () => {
    const client = setup({ tasks: [task('x', 'active')] });
    await screen.findByText('Task x');
    drag('Task x', 'Done');
    fireEvent.click(within(screen.getByRole('dialog', { name: 'Finish “Task x”' })).getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    drag('Task x', 'Active');
    expect(within(column('Active')).getByText('Task x')).toBeInTheDocument();
    expect(client.finishTask).not.toHaveBeenCalled();
    expect(client.updateTask).not.toHaveBeenCalled();
  });

  it('finishes a task with how and why', async () => {
    const client = setup({ tasks: [task('x', 'planned')] });
    await screen.findByText('Task x');
    drag('Task x', 'Done');
    const dialog = screen.getByRole('dialog');
    fireEvent.change(within(dialog).getByLabelText('How it was done'), { target: { value: ' a hook ' } });
    expect(within(dialog).getByRole('button', { name: 'Mark done' })).toBeDisabled();
    fireEvent.change(within(dialog).getByLabelText('Why this way'), { target: { value: 'less state' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Mark done' }));
    await waitFor(() =>
      expect(client.finishTask).toHaveBeenCalledWith('web', 'x', { how_built: 'a hook', why: 'less state' }),
    );
  });

  it('ignores a drop of something dragged in from outside the page', async () => {
    const client = setup({ tasks: [task('x', 'planned')] });
    await screen.findByText('Task x');
    fireEvent.drop(column('Active'), { dataTransfer: { getData: () => 'x' } });
    await act(async () => undefined);
    expect(client.startTask).not.toHaveBeenCalled();
  });

  it.each([
    ['a conflict', new ApiError('conflict', 409, 'stale'), 'Another agent changed "Task x" first. The board reloaded; try again.'],
    ['another refusal', new ApiError('invalid', 400, 'No such status'), 'No such status'],
  ])('puts the card back after %s and says why', async (_name, error, text) => {
    const client = setup({ tasks: [task('x', 'active')] });
    await screen.findByText('Task x');
    client.updateTask.mockRejectedValueOnce(error);
    const fetchesBefore = client.index.mock.calls.length;
    await pressOn('Task x', 'ArrowLeft');
    await waitFor(() => expect(client.state.toast).toHaveBeenCalledWith(text, 'bad'));
    // The toast is raised in the same step as the put-back, before React has drawn it.
    expect(await within(column('Active')).findByText('Task x')).toBeInTheDocument();
    await waitFor(() => expect(client.index.mock.calls.length).toBeGreaterThan(fetchesBefore));
  });

  it('keeps a moved card where it went until the engine answers, whatever a fetch meanwhile says', async () => {
    const client = fakeClient({ tasks: [task('x', 'planned')] });
    const state = testAppState({ api: client.api, projects: [testProject('web', 'Web app')] });
    const view = renderBoard(state);
    await screen.findByText('Task x');
    let answer: (value: object) => void = () => undefined;
    client.startTask.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    await pressOn('Task x', 'ArrowRight');
    expect(within(column('Active')).getByText('Task x')).toBeInTheDocument();

    // Another agent's write makes the board fetch again, and the engine has not taken the move yet.
    client.index.mockImplementation(async (_slug, filter) => (filter?.type === 'task' ? [task('x', 'planned')] : []));
    const fetches = client.index.mock.calls.length;
    view.rerender(boardTree({ ...state, writeTick: 1 }));
    await waitFor(() => expect(client.index.mock.calls.length).toBeGreaterThan(fetches));
    const lastTaskFetch = client.index.mock.calls.findLastIndex(([, filter]) => filter?.type === 'task');
    await act(async () => {
      await client.index.mock.results[lastTaskFetch]?.value;
    });
    expect(within(column('Active')).getByText('Task x')).toBeInTheDocument();

    client.index.mockImplementation(async (_slug, filter) => (filter?.type === 'task' ? [task('x', 'active')] : []));
    await act(async () => answer({}));
    await waitFor(() => expect(state.toast).toHaveBeenCalledWith('Task x → Active', 'ok'));
    expect(within(column('Active')).getByText('Task x')).toBeInTheDocument();
  });

  it('shows up to four agents per card from the timeline, and the feed without edits', async () => {
    const line = (agent: string, event: string, text: string): TimelineEntry => ({
      ts: '2026-01-01T10:00:00Z',
      id: 'x',
      agent,
      event,
      text,
    });
    setup({
      tasks: [task('x', 'active')],
      timeline: [
        line('claude', 'started', 'claude started Task x'),
        line('codex', 'edit', 'codex edited Task x'),
        line('claude', 'checked', 'claude ticked one'),
        line('gemini', 'blocked', 'gemini blocked Task x'),
        line('grok', 'decision', 'grok decided y'),
        line('tessaly', 'done', 'tessaly finished Task x'),
      ],
    });
    await waitFor(() => expect(card('Task x').querySelectorAll('.av')).toHaveLength(4));
    const avatars = [...card('Task x').querySelectorAll('.av')].map((el) => el.getAttribute('title'));
    expect(avatars).toEqual(['Claude', 'Codex', 'Gemini', 'Grok']);
    const feed = screen.getByRole('complementary', { name: 'Timeline' }).querySelectorAll('.feed li');
    expect(feed).toHaveLength(5);
    expect(feed[0]?.querySelector('.line')?.textContent).toBe('Claude started Task x.');
  });

  it('opens the file page of a card with its id encoded once', async () => {
    setup({ tasks: [task('a/b %c#d', 'planned', { title: 'Odd' })] });
    fireEvent.click(await screen.findByRole('button', { name: /^Odd\./ }));
    expect(screen.getByTestId('where').textContent).toBe(`/file/web/${encodeURIComponent('a/b %c#d')}`);
  });

  it('shows only "No such project" for an unknown slug', async () => {
    const client = fakeClient();
    renderBoard(testAppState({ api: client.api, projects: [testProject('web', 'Web app')] }), 'gone');
    expect(screen.getByRole('heading', { name: 'No such project' })).toBeInTheDocument();
    expect(screen.queryByRole('region', { name: 'Planned tasks' })).toBeNull();
  });

  it('offers a retry in place of the columns when the task fetch fails', async () => {
    const client = fakeClient();
    client.index.mockImplementation(async (_slug, filter) => {
      if (filter?.type === 'task') throw new ApiError('engine_offline', 0, 'offline');
      return [];
    });
    renderBoard(testAppState({ api: client.api, projects: [] }));
    expect(await screen.findByRole('button', { name: 'Try again' })).toBeInTheDocument();
    expect(screen.queryByRole('region', { name: 'Planned tasks' })).toBeNull();
    expect(screen.getByText('No decisions recorded yet.')).toBeInTheDocument();
  });

  it('fetches everything again when another agent writes', async () => {
    const client = fakeClient({ tasks: [task('x', 'planned')] });
    const state = testAppState({ api: client.api, projects: [] });
    const view = renderBoard(state);
    await screen.findByText('Task x');
    client.index.mockImplementation(async (_slug, filter) => (filter?.type === 'task' ? [task('x', 'active')] : []));
    view.rerender(
      <ShortcutProvider>
        <AppStateFor state={{ ...state, writeTick: 1 }}>
          <MemoryRouter initialEntries={['/board/web']}>
            <Routes>
              <Route path="/board/:slug" element={<Board />} />
            </Routes>
          </MemoryRouter>
        </AppStateFor>
      </ShortcutProvider>,
    );
    await waitFor(() => expect(within(column('Active')).getByText('Task x')).toBeInTheDocument());
  });
});
