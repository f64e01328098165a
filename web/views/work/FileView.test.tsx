import { act, configure, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import type { AppState } from '../../engine/app-state';
import { ApiError, EngineClient } from '../../engine/client';
import type { ProjectFile } from '../../engine/types';
import { ShortcutProvider } from '../../shell/kit/shortcuts';
import { AppStateFor, testAdapter, testAppState } from '../../shell/kit/test-app';
import { FileView } from './FileView';

// These pages wait for several fetches; give a loaded machine time to answer them.
configure({ asyncUtilTimeout: 5000 });

const NOTE = '---\ntitle: Login\nplan_phase: Build\nowner: ana\nsecret_key: hidden\n---\n# Login\n\nSee [[plan#next|the plan]] and [[gone]].\n\n[site](https://example.org/x)\n';

function stored(id: string, extra: Partial<ProjectFile> = {}): ProjectFile {
  return {
    title: `Title of ${id}`,
    type: 'note',
    status: 'active',
    summary: `Summary of ${id}.`,
    tokens: 1234,
    updated: '2026-01-02',
    author: 'claude',
    version: 'abcdef0123456789',
    path: `notes/${id}.md`,
    stale: false,
    content: NOTE,
    ...extra,
  };
}

/** An engine in memory: files by id, and a write that checks the base version like the real one. */
function fakeEngine(files: Record<string, ProjectFile>) {
  const api = new EngineClient('http://engine.test/v1', () => 't');
  const read = vi.spyOn(api, 'read').mockImplementation(async (_slug, id) => {
    const file = files[id];
    if (!file) throw new ApiError('not_found', 404, 'No such file');
    return { ...file };
  });
  vi.spyOn(api, 'index').mockResolvedValue([{ id: 'plan' } as never, { id: 'login' } as never]);
  vi.spyOn(api, 'related').mockResolvedValue({
    outgoing: [{ id: 'plan', title: 'The plan', type: 'plan' }],
    incoming: [{ id: 'a/b %c', title: 'Odd one', type: 'task' }],
  });
  const writeFile = vi.spyOn(api, 'writeFile').mockImplementation(async (_slug, body) => {
    const id = Object.keys(files).find((key) => files[key]?.path === body.path)!;
    const file = files[id]!;
    if (body.base_version !== file.version) {
      throw new ApiError('conflict', 409, 'stale', { current_text: file.content, current_version: file.version });
    }
    files[id] = { ...file, content: body.content, version: `${file.version}+` };
    return {};
  });
  return { api, read, writeFile, files };
}

function Where() {
  return <output data-testid="where">{useLocation().pathname}</output>;
}

function tree(state: AppState, path: string) {
  return (
    <ShortcutProvider>
      <AppStateFor state={state}>
        <MemoryRouter initialEntries={[path]}>
          <Routes>
            <Route path="/file/:slug/:id" element={<FileView />} />
            <Route path="*" element={null} />
          </Routes>
          <Where />
        </MemoryRouter>
      </AppStateFor>
    </ShortcutProvider>
  );
}

function open(files: Record<string, ProjectFile>, id = 'login', extra: Partial<AppState> = {}) {
  const engine = fakeEngine(files);
  const state = testAppState({ api: engine.api, ...extra });
  const view = render(tree(state, `/file/web/${encodeURIComponent(id)}`));
  return { ...engine, state, view };
}

const editor = () => screen.getByRole('textbox', { name: 'File text' });

async function startEditing() {
  fireEvent.click(await screen.findByRole('button', { name: /Edit/ }));
  return editor();
}

async function answerDiscard(name: 'Discard' | 'Keep editing') {
  const dialog = await screen.findByRole('dialog', { name: 'Discard your changes to this file?' });
  await act(async () => fireEvent.click(within(dialog).getByRole('button', { name })));
}

describe('FileView reading', () => {
  it('shows the summary, the rendered text and the details with the six front-matter keys only', async () => {
    open({ login: stored('login') });
    const summary = await screen.findByRole('region', { name: 'Summary' });
    expect(summary).toHaveTextContent('Summary of login.');
    const prose = screen.getByRole('region', { name: 'Full text' }).querySelector('.prose')!;
    expect(prose.querySelector('h1')?.textContent).toBe('Login');
    expect(prose.textContent).not.toContain('plan_phase');
    expect(within(prose as HTMLElement).getByText('the plan')).not.toHaveClass('broken');
    expect(within(prose as HTMLElement).getByText('gone')).toHaveClass('broken');
    const details = screen.getByRole('region', { name: 'Details' });
    expect(details).toHaveTextContent('abcdef012345');
    expect(details).not.toHaveTextContent('abcdef0123456');
    expect(details).toHaveTextContent('1,234 tokens');
    expect(within(details).getByText('plan phase')).toBeInTheDocument();
    expect(within(details).queryByText(/secret/)).toBeNull();
    const linked = screen.getByRole('region', { name: 'Linked files' });
    expect(within(linked).getByText('linked from this file · plan')).toBeInTheDocument();
    expect(within(linked).getByText('links here · task')).toBeInTheDocument();
  });

  it.each([
    ['STATUS', 'project', 'The engine writes this file itself'],
    ['TIMELINE', 'note', 'The engine writes this file itself'],
    ['logo', 'asset', 'Assets are edited in their own program'],
  ])('offers no edit for %s and says why', async (id, type, note) => {
    open({ [id]: stored(id, { type }) }, id);
    expect(await screen.findByText(new RegExp(note))).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /Edit/ })).toBeNull();
    fireEvent.keyDown(window, { key: 'e' });
    expect(screen.queryByRole('textbox', { name: 'File text' })).toBeNull();
  });

  it('reads a file whose id holds "/", "%", "#" and blanks, decoded once', async () => {
    const id = 'a/b %2F #c';
    const { read } = open({ [id]: stored(id) }, id);
    expect(await screen.findByRole('heading', { name: `Title of ${id}` })).toBeInTheDocument();
    expect(read).toHaveBeenCalledWith('web', id, 'full');
  });

  it('follows wiki links and linked files inside the app, and opens outside links through the adapter', async () => {
    const openUrl = vi.fn();
    open({ login: stored('login'), plan: stored('plan') }, 'login', { adapter: testAdapter({ openUrl }) });
    const site = await screen.findByRole('link', { name: 'site' });
    const click = fireEvent.click(site);
    expect(click).toBe(false);
    expect(openUrl).toHaveBeenCalledWith('https://example.org/x');
    fireEvent.click(screen.getByRole('link', { name: 'Odd one' }));
    expect(screen.getByTestId('where').textContent).toBe(`/file/web/${encodeURIComponent('a/b %c')}`);
    expect(await screen.findByRole('alert')).toHaveTextContent('no longer exists');
  });

  it('follows a wiki link to the file it names', async () => {
    open({ login: stored('login'), plan: stored('plan') });
    fireEvent.click(await screen.findByText('the plan'));
    expect(await screen.findByRole('heading', { name: 'Title of plan' })).toBeInTheDocument();
  });
});

describe('FileView editing', () => {
  it('shows "No changes." and a Save button for Ctrl+S without a change', async () => {
    open({ login: stored('login') });
    const area = await startEditing();
    expect(area).toHaveFocus();
    expect(screen.getByRole('button', { name: /Review changes/ })).toBeDisabled();
    expect(screen.getByRole('region', { name: 'Editor' })).toHaveTextContent('Version abcdef01');
    fireEvent.keyDown(area, { key: 'S', ctrlKey: true });
    const review = screen.getByRole('region', { name: 'Review changes' });
    expect(within(review).getByText('No changes.')).toBeInTheDocument();
    expect(within(review).getByRole('button', { name: 'Save' })).toHaveFocus();
  });

  it('reviews the change as a diff and saves it against the version the edit started from', async () => {
    const { writeFile, state, read } = open({ login: stored('login') });
    const area = await startEditing();
    fireEvent.change(area, { target: { value: NOTE.replace('# Login', '# Sign in') } });
    expect(screen.getByRole('region', { name: 'Editor' })).toHaveTextContent('· changed');
    fireEvent.click(screen.getByRole('button', { name: /Review changes/ }));
    const diff = screen.getByRole('region', { name: 'Changes' });
    expect([...diff.querySelectorAll('.add, .del')].map((el) => el.textContent)).toEqual(['- # Login', '+ # Sign in']);
    const readsBefore = read.mock.calls.length;
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Save' })));
    expect(writeFile).toHaveBeenCalledWith('web', {
      path: 'notes/login.md',
      content: NOTE.replace('# Login', '# Sign in'),
      base_version: 'abcdef0123456789',
    });
    expect(state.toast).toHaveBeenCalledWith('Saved. Every AI now reads the new version.', 'ok');
    await waitFor(() => expect(read.mock.calls.length).toBeGreaterThan(readsBefore));
    expect(await screen.findByRole('heading', { name: 'Sign in' })).toBeInTheDocument();
  });

  it.each([
    ['the plan refreshes the project list, for its percentage', 'PLAN', 1],
    ['another file leaves the project list alone', 'login', 0],
  ])('saving %s', async (_name, id, refreshes) => {
    const { state } = open({ [id]: stored(id) }, id);
    const area = await startEditing();
    fireEvent.change(area, { target: { value: `${NOTE}\n- [x] ticked\n` } });
    fireEvent.click(screen.getByRole('button', { name: /Review changes/ }));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Save' })));
    await screen.findByRole('region', { name: 'Summary' });
    expect(state.refreshProjects).toHaveBeenCalledTimes(refreshes);
  });

  it('keeps the text and the review open when a save fails', async () => {
    const { writeFile, state } = open({ login: stored('login') });
    writeFile.mockRejectedValueOnce(new ApiError('invalid', 422, 'The front matter is not valid'));
    const area = await startEditing();
    fireEvent.change(area, { target: { value: 'broken' } });
    fireEvent.keyDown(area, { key: 's', metaKey: true });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Save' })));
    expect(state.toast).toHaveBeenCalledWith('The front matter is not valid', 'bad');
    expect(screen.getByRole('button', { name: 'Save' })).toBeEnabled();
    fireEvent.click(screen.getByRole('button', { name: 'Back to editing' }));
    expect(editor()).toHaveValue('broken');
  });

  it('leaves at once when nothing changed, and asks before discarding a change', async () => {
    open({ login: stored('login') });
    fireEvent.keyDown(await startEditing(), { key: 'Escape' });
    expect(screen.getByRole('region', { name: 'Summary' })).toBeInTheDocument();
    expect(screen.queryByRole('dialog')).toBeNull();
    // The editor that had the focus is gone: the keyboard carries on from the Edit button.
    expect(screen.getByRole('button', { name: /Edit/ })).toHaveFocus();

    fireEvent.change(await startEditing(), { target: { value: 'mine' } });
    fireEvent.click(screen.getByRole('button', { name: /Cancel/ }));
    await answerDiscard('Keep editing');
    expect(editor()).toHaveValue('mine');

    fireEvent.keyDown(editor(), { key: 'Escape' });
    await answerDiscard('Discard');
    expect(screen.getByRole('region', { name: 'Summary' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: /Edit/ })).toHaveFocus();
    fireEvent.click(screen.getByRole('button', { name: /Edit/ }));
    expect(editor()).toHaveValue(NOTE);
  });

  it('keeps the working text and base version when another writer changes the file during an edit', async () => {
    const { files, state, view, writeFile } = open({ login: stored('login') });
    fireEvent.change(await startEditing(), { target: { value: 'mine' } });
    files.login = { ...files.login!, content: 'theirs', version: 'v2' };
    view.rerender(tree({ ...state, writeTick: 1 }, '/file/web/login'));
    await act(async () => undefined);
    expect(editor()).toHaveValue('mine');
    fireEvent.keyDown(editor(), { key: 's', ctrlKey: true });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Save' })));
    expect(writeFile).toHaveBeenLastCalledWith('web', expect.objectContaining({ base_version: 'abcdef0123456789' }));
    expect(screen.getByRole('alert', { name: 'Conflict' })).toBeInTheDocument();
  });
});

describe('FileView conflict', () => {
  async function conflict() {
    const engine = open({ login: stored('login') });
    fireEvent.change(await startEditing(), { target: { value: 'mine\nshared' } });
    engine.files.login = { ...engine.files.login!, content: 'theirs\nshared', version: 'their-version' };
    fireEvent.keyDown(editor(), { key: 's', ctrlKey: true });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Save' })));
    return engine;
  }

  it('shows theirs, yours and the diff, and saves yours over theirs with their version', async () => {
    const { writeFile, files } = await conflict();
    const card = screen.getByRole('alert', { name: 'Conflict' });
    expect(card.querySelector('pre')?.textContent).toBe('theirs\nshared');
    const mine = within(card).getByRole('textbox', { name: 'Your version' });
    fireEvent.change(mine, { target: { value: 'merged\nshared' } });
    expect([...card.querySelectorAll('.diff .add')].map((el) => el.textContent)).toEqual(['+ merged']);
    await act(async () => fireEvent.click(within(card).getByRole('button', { name: 'Save mine over theirs' })));
    expect(writeFile).toHaveBeenLastCalledWith('web', {
      path: 'notes/login.md',
      content: 'merged\nshared',
      base_version: 'their-version',
    });
    expect(files.login?.content).toBe('merged\nshared');
    expect(screen.queryByRole('alert', { name: 'Conflict' })).toBeNull();
  });

  it('keeps theirs and drops mine', async () => {
    const { writeFile } = await conflict();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Keep theirs, drop mine' })));
    expect(writeFile).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(screen.getByRole('region', { name: 'Full text' })).toHaveTextContent('theirs shared'));
    fireEvent.click(screen.getByRole('button', { name: /Edit/ }));
    expect(editor()).toHaveValue('theirs\nshared');
  });
});

describe('FileView failures and lifecycle', () => {
  it('shows the error view when the read fails, and a retry returns to the editor with the text', async () => {
    const { read, state, view } = open({ login: stored('login') });
    fireEvent.change(await startEditing(), { target: { value: 'mine' } });
    read.mockRejectedValueOnce(new ApiError('engine_offline', 0, 'offline'));
    view.rerender(tree({ ...state, writeTick: 1 }, '/file/web/login'));
    fireEvent.click(await screen.findByRole('button', { name: 'Try again' }));
    expect(await screen.findByRole('textbox', { name: 'File text' })).toHaveValue('mine');
  });

  it('opens a linked file in read mode with nothing of the earlier edit', async () => {
    const { writeFile } = open({ login: stored('login'), plan: stored('plan', { content: 'the plan text' }) });
    fireEvent.change(await startEditing(), { target: { value: 'mine' } });
    fireEvent.click(screen.getByRole('link', { name: 'The plan' }));
    expect(await screen.findByRole('heading', { name: 'Title of plan' })).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: /Edit/ }));
    expect(editor()).toHaveValue('the plan text');
    expect(writeFile).not.toHaveBeenCalled();
  });

  it('shows who is on the file now', async () => {
    const presence = new Map([
      ['codex', { agent: 'codex', project: 'web', file_id: 'login', action: 'write', tool: 'write', at: 1 }],
      ['claude', { agent: 'claude', project: 'web', file_id: 'plan', action: 'read', tool: 'read', at: 1 }],
    ]);
    open({ login: stored('login') }, 'login', { presence });
    const here = await screen.findByRole('region', { name: 'Agents here now' });
    expect(here).toHaveTextContent('Codex is writing this now');
    expect(here).not.toHaveTextContent('Claude');
  });
});
