import type { ReactNode } from 'react';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { AppState, PresenceEntry } from '../../engine/app-state';
import { defaultSettings } from '../../engine/settings';
import { activityEvent } from '../../engine/test-support';
import type { Paging } from '../../engine/client';
import type { ActivityEvent, IndexEntry } from '../../engine/types';
import { ShortcutProvider, useShortcutList } from '../../shell/kit/shortcuts';
import { AppStateFor, testAppState, testProject } from '../../shell/kit/test-app';
import { setWebgl2Available } from '../../test/canvas';
import { Cluster } from './Cluster';
import { resetWebgl2Probe, type ClusterLink, type ClusterNode, type SceneCallbacks } from './graph';

const scenes = vi.hoisted(() => {
  class FakeScene {
    static made: FakeScene[] = [];
    reducedMotion = false;
    calls: [string, ...unknown[]][] = [];
    nodes: ClusterNode[] = [];
    disposed = false;
    constructor(
      readonly kind: string,
      readonly container: HTMLElement,
      readonly callbacks: SceneCallbacks,
    ) {
      FakeScene.made.push(this);
    }
    setData(nodes: ClusterNode[], links: ClusterLink[]) {
      this.nodes = nodes;
      this.calls.push(['setData', nodes.length, links.length]);
    }
    select(id: string | null) {
      this.calls.push(['select', id]);
    }
    focus(id: string | null) {
      this.calls.push(['focus', id]);
    }
    fit() {
      this.calls.push(['fit']);
    }
    agentEvent(agent: string, project?: string, fileId?: string) {
      this.calls.push(['agentEvent', agent, project, fileId]);
    }
    agentGone(agent: string) {
      this.calls.push(['agentGone', agent]);
    }
    dispose() {
      this.disposed = true;
      this.container.remove();
    }
    named(name: string) {
      return this.calls.filter((call) => call[0] === name).map((call) => call.slice(1));
    }
  }
  return { FakeScene };
});
const { FakeScene } = scenes;

vi.mock('./Scene3D', () => ({
  Scene3D: class extends scenes.FakeScene {
    constructor(el: HTMLElement, cb: SceneCallbacks) {
      super('3d', el, cb);
    }
    setHome(slug: string | null) {
      this.calls.push(['setHome', slug]);
    }
    stats() {
      return { frames: 600, avgMs: 16.7, p95Ms: 18, p99Ms: 20, maxMs: 31, fps: 59.9, nodes: 1234, drawCalls: 7 };
    }
  },
}));
vi.mock('./Flat2D', () => ({
  Flat2D: class extends scenes.FakeScene {
    constructor(el: HTMLElement, cb: SceneCallbacks) {
      super('2d', el, cb);
    }
  },
}));

const file = (id: string, type: string, title: string, over: Partial<IndexEntry> = {}): IndexEntry => ({
  id,
  type,
  status: 'active',
  title,
  summary: `${title} summary`,
  tokens: 200,
  updated: '2026-01-01',
  version: 'v',
  ...over,
});

const projects = [testProject('alpha', 'Alpha', { done: 1, total: 4, pct: 25 }), testProject('beta', 'Beta'), testProject('gamma', 'Gamma')];
const alphaFiles = [
  file('T2', 'task', 'Second task'),
  file('a/b%#1', 'note', 'Odd id'),
  file('PLAN', 'plan', 'Plan'),
  file('T1', 'task', 'First task'),
  file('STATUS', 'note', 'Status'),
];
const betaFiles = [file('PLAN', 'plan', 'Beta plan')];

function Where() {
  const location = useLocation();
  return <output data-testid="where">{location.pathname + location.search}</output>;
}

/** The view on `path` with the app state `s`; `extra` goes beside it in the router. */
function view(s: AppState, path: string, extra: ReactNode = null) {
  return (
    <ShortcutProvider>
      <AppStateFor state={s}>
        <MemoryRouter initialEntries={[path]}>
          <Routes>
            <Route path="/cluster" element={<Cluster />} />
            <Route path="/cluster/:slug" element={<Cluster />} />
            <Route path="*" element={null} />
          </Routes>
          <Where />
          {extra}
        </MemoryRouter>
      </AppStateFor>
    </ShortcutProvider>
  );
}

function mount(path: string, over: Partial<AppState> = {}) {
  const state = testAppState({ projects, ...over });
  const index = vi.spyOn(state.api, 'index').mockImplementation(async (slug) => (slug === 'alpha' ? alphaFiles : slug === 'beta' ? betaFiles : []));
  const read = vi.spyOn(state.api, 'read').mockResolvedValue({
    title: 'x', type: 'task', status: 'active', summary: '', tokens: 1, updated: '', author: 'codex', version: 'v', path: 'p', stale: true, checklist: { done: 2, total: 5 },
  });
  const result = render(view(state, path));
  return { state, index, read, rerender: (next: AppState) => result.rerender(view(next, path)) };
}

const where = () => screen.getByTestId('where').textContent;
const key = (k: string, init: KeyboardEventInit = {}) => act(() => void fireEvent.keyDown(window, { key: k, ...init }));

async function sceneWithFiles(): Promise<InstanceType<typeof FakeScene>> {
  await waitFor(() => expect(FakeScene.made.at(-1)?.nodes.length ?? 0).toBeGreaterThan(3));
  const scene = FakeScene.made.at(-1);
  if (!scene) throw new Error('no scene');
  return scene;
}

beforeEach(() => {
  FakeScene.made = [];
  resetWebgl2Probe();
  setWebgl2Available(true);
});

afterEach(() => {
  vi.useRealTimers();
});

describe('the map', () => {
  test('builds the 3D scene with the open system, hidden files left out, and names it for screen readers', async () => {
    mount('/cluster/alpha');
    const scene = await sceneWithFiles();
    expect(scene.kind).toBe('3d');
    expect(scene.named('setHome').at(-1)).toEqual(['alpha']);
    expect(scene.nodes.map((n) => n.id)).toEqual(['sys:alpha', 'alpha/T2', 'alpha/a/b%#1', 'alpha/PLAN', 'alpha/T1', 'sys:beta', 'sys:gamma']);
    expect(screen.getByRole('application').getAttribute('aria-label')).toBe(
      'Cluster map: 3 star systems, 4 file stars. Arrow keys move between stars, Enter opens.',
    );
    expect(screen.getByText('Alpha')).toBeInTheDocument();
    expect(screen.getByText('1/4 plan · 25%')).toBeInTheDocument();
  });

  test('without WebGL 2 a stored 3D choice still draws in 2D, with the 2D button pressed and 3D offered', async () => {
    setWebgl2Available(false);
    mount('/cluster/alpha');
    await sceneWithFiles();
    expect(FakeScene.made.map((s) => s.kind)).toEqual(['2d']);
    expect(screen.getByRole('button', { name: '2D' })).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByRole('button', { name: '3D' })).toHaveAttribute('aria-pressed', 'false');
  });

  test('a slug that names no project shows no current system', async () => {
    mount('/cluster/nowhere');
    await waitFor(() => expect(FakeScene.made).toHaveLength(1));
    expect(screen.getByText('—')).toBeInTheDocument();
    expect(screen.queryByText(/plan ·/)).toBeNull();
  });

  test('no projects: the empty state and no renderer', async () => {
    mount('/cluster', { projects: [] });
    expect(screen.getByRole('heading', { name: 'No star systems yet' })).toBeInTheDocument();
    expect(screen.getByRole('link', { name: 'Create your first project' })).toHaveAttribute('href', '/welcome');
    await act(async () => undefined);
    expect(FakeScene.made).toEqual([]);
  });

  test('no projects: the view\'s keys are registered all the same', async () => {
    let listed: string[] = [];
    function Listed() {
      listed = useShortcutList()
        .filter((shortcut) => shortcut.section === 'Cluster')
        .map((shortcut) => shortcut.keys);
      return null;
    }
    render(view(testAppState({ projects: [] }), '/cluster', <Listed />));
    await waitFor(() => expect(listed).toEqual(['right', 'left', 'down', 'up', 'enter', 'escape', 'f', 'e', 'shift+2']));
  });

  test('the first project brings the map up without a reload', async () => {
    const { state, rerender } = mount('/cluster', { projects: [] });
    expect(screen.getByRole('heading', { name: 'No star systems yet' })).toBeInTheDocument();
    rerender({ ...state, projects });
    await waitFor(() => expect(FakeScene.made).toHaveLength(1));
    expect(screen.getByRole('application')).toBeInTheDocument();
  });

  test('the frame meter shows the scene\'s statistics every 500 ms while it is on, never in 2D', async () => {
    const { state, rerender } = mount('/cluster/alpha', { settings: { ...defaultSettings(), showFps: true } });
    await waitFor(() => expect(FakeScene.made).toHaveLength(1));
    await waitFor(() => expect(screen.getByText(/fps ·/)).toBeInTheDocument(), { timeout: 2000 });
    expect(screen.getByText(/fps ·/).textContent).toBe('59.9 fps · 16.70 ms avg · p95 18.00 ms · 1,234 nodes · 7 draws');
    rerender({ ...state, settings: { ...defaultSettings(), showFps: true, renderer: '2d' } });
    await waitFor(() => expect(FakeScene.made).toHaveLength(2));
    await waitFor(() => expect(screen.queryByText(/fps ·/)).toBeNull(), { timeout: 2000 });
  });

  test('switching the renderer disposes the old scene and builds the other with the same graph', async () => {
    const { state, rerender } = mount('/cluster/alpha');
    const first = await sceneWithFiles();
    fireEvent.click(screen.getByRole('button', { name: '2D' }));
    expect(state.setSettings).toHaveBeenCalledWith({ renderer: '2d' });
    rerender({ ...state, settings: { ...defaultSettings(), renderer: '2d' } });
    await waitFor(() => expect(FakeScene.made).toHaveLength(2));
    expect(first.disposed).toBe(true);
    expect(FakeScene.made[1]?.kind).toBe('2d');
    await waitFor(() => expect(FakeScene.made[1]?.nodes).toHaveLength(first.nodes.length));
  });
});

describe('fetching the systems', () => {
  /** An index the test answers by hand: each call's pages and its end. */
  function handIndex(state: AppState) {
    const calls: { slug: string; paging: Paging<IndexEntry>; finish: (entries: IndexEntry[]) => void }[] = [];
    vi.spyOn(state.api, 'index').mockImplementation(
      (slug, _filter, paging = {}) => new Promise((resolve) => calls.push({ slug, paging, finish: resolve })),
    );
    return calls;
  }
  const many = (n: number, from = 0) => Array.from({ length: n }, (_, i) => file(`N${from + i}`, 'note', `Note ${from + i}`));
  const fileStars = () => (FakeScene.made.at(-1)?.nodes ?? []).filter((n) => n.kind === 'file').length;

  test('a system shown for the first time fills in page by page; one already shown keeps its list until the new one is whole', async () => {
    const state = testAppState({ projects });
    const calls = handIndex(state);
    const { rerender } = render(view(state, '/cluster/alpha'));
    await waitFor(() => expect(calls).toHaveLength(1));
    act(() => calls[0]?.paging.onPage?.(many(200)));
    await waitFor(() => expect(fileStars()).toBe(200));
    act(() => calls[0]?.finish(many(450)));
    await waitFor(() => expect(fileStars()).toBe(450));

    // A write: the whole index again, while the map keeps what it shows.
    rerender(view({ ...state, writeTick: state.writeTick + 1 }, '/cluster/alpha'));
    await waitFor(() => expect(calls).toHaveLength(2));
    act(() => calls[1]?.paging.onPage?.(many(200, 1000)));
    await act(async () => undefined);
    expect(fileStars()).toBe(450);
    act(() => calls[1]?.finish(many(451)));
    await waitFor(() => expect(fileStars()).toBe(451));
  });

  test('leaving the map stops its fetch: no further page is asked for', async () => {
    const state = testAppState({ projects });
    const calls = handIndex(state);
    const { unmount } = render(view(state, '/cluster/alpha'));
    await waitFor(() => expect(calls).toHaveLength(1));
    expect(calls[0]?.paging.signal?.aborted).toBe(false);
    unmount();
    expect(calls[0]?.paging.signal?.aborted).toBe(true);
  });
});

describe('keys', () => {
  // Current stars of alpha in star order: Plan, First task, Second task, Odd id.
  test.each([
    [['ArrowRight'], 'alpha/PLAN'],
    [['ArrowLeft'], 'alpha/T2'],
    [['ArrowRight', 'ArrowLeft'], 'alpha/a/b%#1'],
    [['ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowRight'], 'alpha/PLAN'],
  ])('%j focuses %s', async (keys, id) => {
    mount('/cluster/alpha');
    const scene = await sceneWithFiles();
    for (const k of keys) key(k);
    expect(scene.named('focus').at(-1)).toEqual([id]);
    // The selection stays: the scene is never asked to select a star.
    expect(scene.named('select').flat().filter(Boolean)).toEqual([]);
  });

  test.each([
    ['/cluster/alpha', 'ArrowDown', '/cluster/beta'],
    ['/cluster/gamma', 'ArrowDown', '/cluster/alpha'],
    ['/cluster/alpha', 'ArrowUp', '/cluster/gamma'],
    ['/cluster/nowhere', 'ArrowDown', '/cluster/beta'],
    ['/cluster/nowhere', 'ArrowUp', '/cluster/gamma'],
    ['/cluster/alpha?all=1', 'ArrowDown', '/cluster/beta?all=1'],
  ])('from %s %s goes to %s and then focuses its system', async (from, k, to) => {
    mount(from);
    await waitFor(() => expect(FakeScene.made).toHaveLength(1));
    vi.useFakeTimers();
    key(k);
    expect(where()).toBe(to);
    act(() => void vi.advanceTimersByTime(60));
    expect(FakeScene.made[0]?.named('focus').at(-1)).toEqual([`sys:${to.split('/')[2]?.split('?')[0]}`]);
  });

  test('Enter selects the focused star, Enter again opens its file page with the id encoded; Escape closes', async () => {
    mount('/cluster/alpha');
    const scene = await sceneWithFiles();
    key('Enter');
    expect(screen.queryByRole('complementary')).toBeNull();
    key('ArrowRight');
    key('ArrowLeft');
    key('Enter');
    const panel = await screen.findByRole('complementary', { name: 'Star details' });
    expect(panel).toHaveTextContent('Odd id');
    expect(scene.named('select').at(-1)).toEqual(['alpha/a/b%#1']);
    await waitFor(() => expect(panel).toHaveTextContent('Checklist2/5'));
    expect(panel).toHaveTextContent('A linked file changed after this one');
    expect(screen.getByRole('link', { name: /Open the full file/ })).toHaveAttribute('href', '/file/alpha/a%2Fb%25%231');
    key('Escape');
    expect(screen.queryByRole('complementary')).toBeNull();
    expect(scene.named('focus').at(-1)).toEqual([null]);
    key('ArrowRight');
    key('Enter');
    key('Enter');
    expect(where()).toBe('/file/alpha/PLAN');
  });

  test('Enter twice on a star whose id holds "/", "%" and "#" opens its file page with the id encoded once', async () => {
    mount('/cluster/alpha');
    await sceneWithFiles();
    key('ArrowRight');
    key('ArrowLeft');
    key('Enter');
    key('Enter');
    expect(where()).toBe('/file/alpha/a%2Fb%25%231');
  });

  test('Enter on a focused button presses it instead of opening a star', async () => {
    mount('/cluster/alpha');
    const scene = await sceneWithFiles();
    key('ArrowRight');
    const fit = screen.getByRole('button', { name: /Fit/ });
    fit.focus();
    key('Enter');
    expect(scene.named('fit')).toEqual([[]]);
    expect(screen.queryByRole('complementary')).toBeNull();
  });

  test('e replaces the whole query: all=1 on, then an empty query', async () => {
    mount('/cluster/alpha?x=2');
    await waitFor(() => expect(FakeScene.made).toHaveLength(1));
    key('e');
    expect(where()).toBe('/cluster/alpha?all=1');
    expect(screen.getByRole('button', { name: /Collapse others/ })).toHaveAttribute('aria-pressed', 'true');
    key('e');
    expect(where()).toBe('/cluster/alpha');
  });

  test('f fits and Shift+2 offers the other renderer', async () => {
    const { state } = mount('/cluster/alpha');
    await waitFor(() => expect(FakeScene.made).toHaveLength(1));
    await waitFor(() => expect(FakeScene.made[0]?.calls.length).toBeGreaterThan(0));
    key('f');
    expect(FakeScene.made[0]?.named('fit')).toEqual([[]]);
    key('@', { shiftKey: true, code: 'Digit2' });
    expect(state.setSettings).toHaveBeenCalledWith({ renderer: '2d' });
  });
});

describe('agents', () => {
  const entry = (agent: string, over: Partial<PresenceEntry> = {}): PresenceEntry => ({
    agent, project: 'beta', file_id: 'PLAN', action: 'read', tool: 'read_file', at: 1, ...over,
  });

  test('live events go to the scene by calls; rest events, session starts and events without an agent do not', async () => {
    let listener: (event: ActivityEvent) => void = () => undefined;
    mount('/cluster/alpha', { subscribe: (cb) => ((listener = cb), () => undefined) });
    const scene = await sceneWithFiles();
    const setData = scene.named('setData').length;
    act(() => {
      listener(activityEvent({ agent: 'codex', project: 'alpha', file_id: 'T1' }));
      listener(activityEvent({ agent: 'you', client: 'rest' }));
      listener(activityEvent({ agent: 'codex', action: 'session', tool: 'session_start' }));
      listener(activityEvent({ agent: undefined }));
      listener(activityEvent({ agent: 'claude', action: 'session', tool: 'session_end' }));
    });
    expect(scene.named('agentEvent')).toEqual([['codex', 'alpha', 'T1']]);
    expect(scene.named('agentGone')).toEqual([['claude']]);
    expect(scene.named('setData')).toHaveLength(setData);
  });

  test('presence opens the agent’s system, is replayed after new data, and a departure removes the figure', async () => {
    const presence = new Map([['codex', entry('codex', { at: 1 })], ['claude', entry('claude', { at: 2, project: 'alpha', file_id: 'PLAN', action: 'write' })]]);
    const { state, index, rerender } = mount('/cluster/alpha', { presence });
    const scene = await sceneWithFiles();
    await waitFor(() => expect(scene.nodes.some((n) => n.id === 'beta/PLAN')).toBe(true));
    expect(index).toHaveBeenCalledWith('beta', {}, expect.anything());
    expect(scene.named('agentEvent').slice(-2)).toEqual([['codex', 'beta', 'PLAN'], ['claude', 'alpha', 'PLAN']]);
    const chips = screen.getAllByText(/ing (PLAN|beta)/);
    expect(chips.map((c) => c.textContent)).toEqual(['writing PLAN', 'reading PLAN']);
    rerender({ ...state, presence: new Map([['claude', presence.get('claude') as PresenceEntry]]) });
    expect(scene.named('agentGone')).toEqual([['codex']]);
  });

  test('the panel names an agent only on the star of its own project', async () => {
    const presence = new Map([['codex', entry('codex')]]);
    let select: SceneCallbacks['onSelect'] = () => undefined;
    mount('/cluster/alpha', { presence });
    const scene = await sceneWithFiles();
    select = scene.callbacks.onSelect;
    const star = (id: string) => scene.nodes.find((n) => n.id === id) ?? null;
    await waitFor(() => expect(star('beta/PLAN')).not.toBeNull());
    act(() => select(star('alpha/PLAN')));
    expect(screen.queryByText(/Codex is reading this now/)).toBeNull();
    act(() => select(star('beta/PLAN')));
    expect(screen.getByText('Codex is reading this now')).toBeInTheDocument();
    act(() => select(star('sys:beta')));
    expect(screen.getByRole('link', { name: /Explore/ })).toHaveAttribute('href', '/cluster/beta');
    expect(screen.getByRole('link', { name: /Open the board/ })).toHaveAttribute('href', '/board/beta');
  });
});
