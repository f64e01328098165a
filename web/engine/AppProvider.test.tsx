import { act, render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { TOKEN_KEY, browserAdapter, type Adapter } from './adapter';
import { AppProvider } from './AppProvider';
import { useApp, type AppState } from './app-state';
import { desktopAdapter } from './desktop';
import { FakeEventSource, activityEvent, installFakeClockAndStream } from './test-support';
import type { ActivityEvent, HealthReport } from './types';

/** A small engine behind a fake fetch: each path answers from a settable function. */
function fakeEngine() {
  const requests: { path: string; auth: string | undefined }[] = [];
  const engine = {
    requests,
    health: (): HealthReport | Error | Response => ({ checks: [{ name: 'root', ok: true, detail: 'S:\\' }] }),
    projects: (): unknown => ({ projects: [{ slug: 'demo', title: 'Demo' }] }),
    paths: () => requests.map((request) => request.path),
  };
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      const path = new URL(url).pathname.replace(/^\/v1/, '');
      requests.push({ path, auth: (init.headers as Record<string, string>).authorization });
      const answer = await (path === '/health' ? engine.health() : path === '/projects' ? engine.projects() : {});
      if (answer instanceof Error) throw answer;
      if (answer instanceof Response) return answer;
      return new Response(JSON.stringify(answer), { status: 200 });
    }),
  );
  return engine;
}

function fakeAdapter(token: string | null = 'tok'): Adapter & { activity: string[][] } {
  const activity: string[][] = [];
  return {
    kind: 'browser',
    apiBase: () => 'http://engine/v1',
    loadToken: vi.fn(async () => token),
    copy: async () => true,
    setActivity: (agents) => activity.push(agents),
    saveText: async () => null,
    activity,
  };
}

/** Renders the provider and keeps every state it offered, newest last. */
function mount(adapter: Adapter) {
  const seen: AppState[] = [];
  function Probe() {
    seen.push(useApp());
    return null;
  }
  const view = render(
    <AppProvider adapter={adapter}>
      <Probe />
    </AppProvider>,
  );
  const now = () => seen.at(-1) as AppState;
  return { seen, now, view, statuses: () => [...new Set(seen.map((state) => state.status))] };
}

const settle = () => act(() => vi.advanceTimersByTimeAsync(0));
const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

// Each event gets a time of its own, so none is taken for a repeat.
const activity = (over: Partial<ActivityEvent>): ActivityEvent =>
  activityEvent({ pid: 1, ts: `${Math.random()}`, ...over });

async function emit(event: ActivityEvent) {
  await act(async () => FakeEventSource.last.emit('activity', event));
}

installFakeClockAndStream();

describe('boot', () => {
  it('signs in with the token, checks health, loads the projects and opens one stream', async () => {
    const engine = fakeEngine();
    const { now } = mount(fakeAdapter('tok'));
    expect(now().status).toBe('starting');
    await settle();
    expect(now().status).toBe('ok');
    expect(now().projects).toEqual([{ slug: 'demo', title: 'Demo' }]);
    expect(engine.requests).toEqual([
      { path: '/health', auth: 'Bearer tok' },
      { path: '/projects', auth: 'Bearer tok' },
    ]);
    expect(FakeEventSource.all.map((source) => source.url)).toEqual(['http://engine/v1/events?token=tok']);
    await act(async () => FakeEventSource.last.emit('hello', { heartbeat_ms: 1000 }));
    expect(now().stream).toBe('live');
  });

  it.each([
    ['#token=abc&x=1', 'stored', 'abc', '#/'],
    ['#/board/demo', 'stored', 'stored', '#/board/demo'],
  ])('in a browser tab, %s with a stored token signs in with %s', async (hash, stored, used, after) => {
    const engine = fakeEngine();
    localStorage.setItem(TOKEN_KEY, stored);
    window.history.replaceState(null, '', `/app/${hash}`);
    const { now } = mount(browserAdapter());
    await settle();
    expect(now().status).toBe('ok');
    expect(engine.requests[0]?.auth).toBe(`Bearer ${used}`);
    expect(window.location.hash).toBe(after);
    expect(localStorage.getItem(TOKEN_KEY)).toBe(used);
  });

  it('stops at no_token without any request', async () => {
    const engine = fakeEngine();
    const { now } = mount(fakeAdapter(null));
    await wait(30_000);
    expect(now().status).toBe('no_token');
    expect(engine.requests).toEqual([]);
  });

  it('asks the desktop shell for the token once per boot', async () => {
    fakeEngine();
    const invoke = vi.fn(async (_command: string) => null);
    window.shellBridge = { invoke };
    const adapter = { ...desktopAdapter(), apiBase: () => 'http://engine/v1' };
    const { now } = mount(adapter);
    await settle();
    expect(now().status).toBe('no_token');
    const asked = () => invoke.mock.calls.filter(([command]) => command === 'engine_token').length;
    expect(asked()).toBe(1);
    act(() => now().retry());
    await settle();
    expect(asked()).toBe(2);
  });

  it('keeps a token typed into the desktop window in memory only', async () => {
    const engine = fakeEngine();
    window.shellBridge = { invoke: vi.fn(async (_command: string) => null) };
    const { now } = mount({ ...desktopAdapter(), apiBase: () => 'http://engine/v1' });
    await settle();
    expect(now().status).toBe('no_token');
    act(() => now().setToken('typed'));
    await settle();
    expect(now().status).toBe('ok');
    expect(engine.requests[0]?.auth).toBe('Bearer typed');
    expect(localStorage.getItem(TOKEN_KEY)).toBeNull();
  });

  it('has the desktop shell start a stopped engine when the user retries, and only then', async () => {
    const engine = fakeEngine();
    window.history.replaceState(null, '', '/app/#token=stored');
    const invoke = vi.fn(async (_command: string) => 'stored');
    window.shellBridge = { invoke };
    const { now } = mount({ ...desktopAdapter(), apiBase: () => 'http://engine/v1' });
    engine.health = () => new TypeError('Failed to fetch');
    await settle();
    expect(now().status).toBe('offline');
    const asked = () => invoke.mock.calls.filter(([command]) => command === 'engine_token').length;
    await wait(9_000); // the offline ticks leave the engine alone
    expect(asked()).toBe(0);

    engine.health = () => ({ checks: [{ name: 'root', ok: true, detail: '' }] });
    act(() => now().retry());
    await settle();
    expect(asked()).toBe(1);
    expect(now().status).toBe('ok');

    act(() => now().retry()); // not offline: nothing to start
    await settle();
    expect(asked()).toBe(1);
  });

  it('reports a missing drive with the root detail and does not load projects', async () => {
    const engine = fakeEngine();
    engine.health = () => ({ checks: [{ name: 'git', ok: false, detail: '' }, { name: 'root', ok: false, detail: 'S:\\ is gone' }] });
    const { now } = mount(fakeAdapter());
    await settle();
    expect([now().status, now().statusMessage]).toEqual(['drive_missing', 'S:\\ is gone']);
    expect(engine.paths()).toEqual(['/health']);
  });

  it.each([
    [401, { error: 'unauthorized', message: 'Token refused' }, 'unauthorized'],
    [500, { error: 'drive_missing', message: 'gone' }, 'drive_missing'],
    [500, { error: 'boom', message: 'Boom' }, 'offline'],
  ])('maps a failing project list (%s %o) to %s after ok', async (status, body, expected) => {
    const engine = fakeEngine();
    let answer = (_response: Response) => undefined as void;
    engine.projects = () => new Promise<Response>((resolve) => (answer = resolve));
    const { now } = mount(fakeAdapter());
    await settle();
    expect(now().status).toBe('ok');
    await act(async () => answer(new Response(JSON.stringify(body), { status })));
    expect(now().status).toBe(expected);
    expect(now().statusMessage).toBe(body.message);
  });

  it('keeps a refused token across retry and uses a pasted one from setToken', async () => {
    const engine = fakeEngine();
    engine.health = () => new Response('{"error":"unauthorized","message":"no"}', { status: 401 });
    const adapter = fakeAdapter('old');
    const { now } = mount(adapter);
    await settle();
    expect(now().status).toBe('unauthorized');
    await wait(30_000);
    expect(engine.requests).toHaveLength(1); // no health tick while unauthorized
    act(() => now().retry());
    expect(now().status).toBe('starting');
    await settle();
    engine.health = () => ({ checks: [] });
    act(() => now().setToken('new'));
    expect(now().status).toBe('starting');
    await settle();
    expect(now().status).toBe('ok');
    expect(localStorage.getItem(TOKEN_KEY)).toBe('new');
    expect(engine.requests.map((request) => request.auth)).toEqual(['Bearer old', 'Bearer old', 'Bearer new', 'Bearer new']);
    expect(adapter.loadToken).toHaveBeenCalledTimes(1);
  });
});

describe('health tick', () => {
  it('polls every 10 s while ok, every 3 s while offline, and recovers straight to ok', async () => {
    const engine = fakeEngine();
    const { now, statuses } = mount(fakeAdapter());
    await settle();
    const healthCalls = () => engine.paths().filter((path) => path === '/health').length;
    await wait(9_999);
    expect(healthCalls()).toBe(1);
    await wait(1);
    expect(healthCalls()).toBe(2);

    engine.health = () => new TypeError('Failed to fetch');
    await wait(10_000);
    expect(now().status).toBe('offline');
    expect(FakeEventSource.open).toHaveLength(0);
    await wait(3_000);
    expect(healthCalls()).toBe(4);

    engine.health = () => ({ checks: [{ name: 'root', ok: true, detail: '' }] });
    await wait(3_000);
    expect(now().status).toBe('ok');
    expect(statuses()).toEqual(['starting', 'ok', 'offline']);
    expect(FakeEventSource.open).toHaveLength(1);
  });

  it('turns a failing root check while ok into drive_missing and stops the stream', async () => {
    const engine = fakeEngine();
    const { now } = mount(fakeAdapter());
    await settle();
    expect(FakeEventSource.open).toHaveLength(1);
    engine.health = () => ({ checks: [{ name: 'root', ok: false, detail: 'unplugged' }] });
    await wait(10_000);
    expect([now().status, now().statusMessage]).toEqual(['drive_missing', 'unplugged']);
    expect(FakeEventSource.open).toHaveLength(0);
    engine.health = () => ({ checks: [{ name: 'root', ok: true, detail: '' }] });
    await wait(3_000);
    expect(now().status).toBe('ok');
  });

  it('leaves a missing drive alone on further drive_missing failures', async () => {
    const engine = fakeEngine();
    engine.health = () => ({ checks: [{ name: 'root', ok: false, detail: 'first' }] });
    const { now } = mount(fakeAdapter());
    await settle();
    engine.health = () => new Response('{"error":"drive_missing","message":"second"}', { status: 500 });
    await wait(9_000);
    expect([now().status, now().statusMessage]).toEqual(['drive_missing', 'first']);
    expect(engine.paths().length).toBeGreaterThan(2);
  });
});

describe('events', () => {
  async function live() {
    const engine = fakeEngine();
    const adapter = fakeAdapter();
    const app = mount(adapter);
    await settle();
    await act(async () => FakeEventSource.last.emit('hello', {}));
    return { engine, adapter, ...app };
  }

  it('records events newest first, presence for working agents and the write tick', async () => {
    const { now, adapter } = await live();
    await emit(activity({ ts: 'a', agent: 'claude', action: 'read' }));
    await emit(activity({ ts: 'b', agent: 'codex', action: 'write', client: 'rest' }));
    expect(now().events.map((e) => e.ts)).toEqual(['b', 'a']);
    expect([...now().presence.keys()]).toEqual(['claude']);
    expect(now().presence.get('claude')).toMatchObject({ project: 'demo', file_id: 'T1', action: 'read', tool: 'read_file' });
    expect(now().writeTick).toBe(1);
    await emit(activity({ agent: 'claude', action: 'session', tool: 'session_end' }));
    expect(now().presence.size).toBe(0);
    expect(adapter.activity).toEqual([[], ['claude'], []]);
  });

  it('refreshes the project list for new projects, project-less writes and writes that may change a plan', async () => {
    const { engine, now } = await live();
    const listed = () => engine.paths().filter((path) => path === '/projects').length;
    await emit(activity({ action: 'write', tool: 'write_file' }));
    expect(listed()).toBe(1);
    engine.projects = () => ({ projects: [{ slug: 'demo' }, { slug: 'new' }] });
    await emit(activity({ action: 'write', tool: 'init_project', project: 'new' }));
    await emit(activity({ action: 'write', tool: 'write_file', project: undefined }));
    await emit(activity({ action: 'write', tool: 'write_file', file_id: 'PLAN' }));
    await emit(activity({ action: 'write', tool: 'hygiene_fix', file_id: undefined }));
    // A finished task ticks its plan item while the event names the task.
    await emit(activity({ action: 'write', tool: 'task_done', file_id: 'T-1' }));
    await emit(activity({ action: 'read', tool: 'read_file', file_id: 'PLAN' }));
    await settle();
    expect(listed()).toBe(6);
    expect(now().projects).toHaveLength(2);
    expect(now().writeTick).toBe(6);
  });

  it('shows the newest project list when an older answer comes last', async () => {
    const { engine, now } = await live();
    const answers: ((list: unknown) => void)[] = [];
    engine.projects = () => new Promise((resolve) => answers.push(resolve));
    await act(async () => {
      void now().refreshProjects();
      void now().refreshProjects();
    });
    await act(async () => answers[1]?.({ projects: [{ slug: 'demo' }, { slug: 'ticked' }] }));
    await act(async () => answers[0]?.({ projects: [{ slug: 'demo' }] }));
    await settle();
    expect(now().projects.map((project) => project.slug)).toEqual(['demo', 'ticked']);
  });

  it('keeps the 600 newest events', async () => {
    const { now } = await live();
    await act(async () => {
      for (let i = 0; i < 610; i += 1) FakeEventSource.last.emit('activity', activity({ ts: `t${i}` }));
    });
    expect(now().events).toHaveLength(600);
    expect(now().events[0]?.ts).toBe('t609');
  });

  it('calls subscribers in order until they unsubscribe, past a faulty one', async () => {
    const { now } = await live();
    const calls: string[] = [];
    vi.stubGlobal('reportError', vi.fn());
    const first = () => calls.push('first');
    const offFirst = now().subscribe(first);
    now().subscribe(first);
    now().subscribe(() => {
      throw new Error('faulty');
    });
    now().subscribe(() => calls.push('second'));
    await emit(activity({}));
    offFirst();
    await emit(activity({}));
    expect(calls).toEqual(['first', 'second', 'second']);
  });

  it('sweeps agents silent for 90 s and keeps the same map otherwise', async () => {
    const { now, adapter } = await live();
    await emit(activity({ agent: 'claude' }));
    const map = now().presence;
    await wait(60_000);
    await emit(activity({ agent: 'codex' }));
    const withBoth = now().presence;
    await wait(25_000);
    expect(now().presence).toBe(withBoth);
    expect(map).not.toBe(withBoth);
    await wait(5_000); // claude at 90 s
    expect([...now().presence.keys()]).toEqual(['codex']);
    await wait(60_000);
    expect(now().presence.size).toBe(0);
    expect(adapter.activity).toEqual([[], ['claude'], ['claude', 'codex'], ['codex'], []]);
  });

  it('stops the stream when the status leaves ok and makes a new one on the next ok', async () => {
    const { engine, now } = await live();
    const first = FakeEventSource.last;
    engine.health = () => new TypeError('down');
    await wait(10_000);
    expect(first.closed).toBe(true);
    expect(now().stream).toBe('live'); // the last reported state stays
    engine.health = () => ({ checks: [] });
    await wait(3_000);
    expect(FakeEventSource.open).toHaveLength(1);
    expect(FakeEventSource.last).not.toBe(first);
  });
});

describe('settings, toasts and identities', () => {
  it.each([
    ['nothing stored', null, 'dark'],
    ['bad JSON', '{theme', 'dark'],
    ['only theme light', '{"theme":"light","extra":1}', 'light'],
  ])('starts from %s', async (_name, stored, theme) => {
    fakeEngine();
    if (stored) localStorage.setItem('quillanthorpe.settings', stored);
    const { now } = mount(fakeAdapter());
    expect(now().settings).toMatchObject({ theme, renderer: '3d', showFps: false, reducedMotion: false });
    expect(document.documentElement.getAttribute('data-theme')).toBe(theme);
  });

  it('stores the whole settings on every change and writes the theme', async () => {
    fakeEngine();
    localStorage.setItem('quillanthorpe.settings', '{"extra":1}');
    const { now } = mount(fakeAdapter());
    act(() => now().setSettings({ theme: 'light' }));
    act(() => now().setSettings({ renderer: '2d' }));
    expect(JSON.parse(localStorage.getItem('quillanthorpe.settings') as string)).toEqual({
      reducedMotion: false,
      renderer: '2d',
      theme: 'light',
      showFps: false,
      extra: 1,
    });
    expect(document.documentElement.getAttribute('data-theme')).toBe('light');
  });

  it('shows at most four toasts, each for 4.2 s', async () => {
    fakeEngine();
    const { now } = mount(fakeAdapter());
    act(() => {
      for (const text of ['1', '2', '3', '4', '5']) now().toast(text, text === '5' ? 'bad' : undefined);
    });
    expect(now().toasts.map((toast) => toast.text)).toEqual(['2', '3', '4', '5']);
    expect(now().toasts[3]?.tone).toBe('bad');
    await wait(2_000);
    act(() => now().toast('6', 'ok'));
    await wait(2_199);
    expect(now().toasts.map((toast) => toast.text)).toEqual(['3', '4', '5', '6']);
    await wait(1);
    expect(now().toasts.map((toast) => toast.text)).toEqual(['6']);
    await wait(2_000);
    expect(now().toasts).toEqual([]);
  });

  it('keeps its operations across state changes', async () => {
    fakeEngine();
    const { seen, now } = mount(fakeAdapter());
    await settle();
    act(() => now().toast('x'));
    const first = seen[0] as AppState;
    for (const member of ['subscribe', 'toast', 'setSettings', 'refreshProjects', 'api', 'retry', 'setToken'] as const) {
      expect(now()[member]).toBe(first[member]);
    }
  });

  it('refuses useApp outside the provider', () => {
    function Lost() {
      useApp();
      return null;
    }
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(() => render(<Lost />)).toThrow('useApp outside AppProvider');
  });
});
