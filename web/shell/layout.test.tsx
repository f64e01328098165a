import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import type { AppState, PresenceEntry } from '../engine/app-state';
import type { Project } from '../engine/types';
import { IndexRedirect } from './IndexRedirect';
import { Shell } from './Shell';
import { ShortcutProvider, useShortcutList } from './kit/shortcuts';
import { StatusGate } from './StatusGate';
import { AppStateFor, testAppState, testProject } from './kit/test-app';
import { LAST_PROJECT_KEY, useCurrentProject } from './kit/useCurrentProject';

const projects = [testProject('alpha', 'Alpha', { pct: 40 }), testProject('beta', 'Beta', {})];

function Where() {
  const slug = useCurrentProject();
  return (
    <output data-testid="where">
      {useLocation().pathname} {slug ?? 'none'}
    </output>
  );
}

function renderAt(path: string, state: AppState) {
  return render(
    <ShortcutProvider>
      <AppStateFor state={state}>
        <MemoryRouter initialEntries={[path]}>
          <StatusGate>
            <Routes>
              <Route path="/welcome" element={<Where />} />
              <Route index element={<IndexRedirect />} />
              <Route element={<Shell />}>
                <Route path="*" element={<Where />} />
              </Route>
            </Routes>
          </StatusGate>
        </MemoryRouter>
      </AppStateFor>
    </ShortcutProvider>,
  );
}

function appWith(list: Project[], extra: Partial<AppState> = {}) {
  const state = testAppState({ projects: list, ...extra });
  state.api.capture = vi.fn(async () => ({ paused: false }));
  state.api.projects = vi.fn(async () => list);
  return state;
}

const where = () => screen.getByTestId('where').textContent;

describe('useCurrentProject', () => {
  it.each([
    ['/file/beta/T-1', 'alpha', 'beta', 'beta'],
    ['/cluster/gamma_2/x', null, 'gamma_2', 'gamma_2'],
    ['/health', 'beta', 'beta', 'beta'],
    ['/activity', 'gone', 'alpha', 'gone'],
    ['/connections', null, 'alpha', null],
  ])('on %s with %s stored is %s', (path, stored, current, storedAfter) => {
    if (stored) localStorage.setItem(LAST_PROJECT_KEY, stored);
    renderAt(path, appWith(projects));
    expect(where()).toBe(`${path} ${current}`);
    expect(localStorage.getItem(LAST_PROJECT_KEY)).toBe(storedAfter);
  });
});

describe('IndexRedirect', () => {
  it('lands on the stored project when listed, else on the first', async () => {
    localStorage.setItem(LAST_PROJECT_KEY, 'beta');
    const { unmount } = renderAt('/', appWith(projects));
    expect(where()).toBe('/cluster/beta beta');
    unmount();
    localStorage.setItem(LAST_PROJECT_KEY, 'gone');
    renderAt('/', appWith(projects));
    expect(where()).toBe('/cluster/alpha alpha');
  });

  it('confirms an empty list with the engine before it goes to the onboarding', async () => {
    const state = appWith([]);
    let answer: (list: Project[]) => void = () => undefined;
    state.api.projects = vi.fn(() => new Promise<Project[]>((resolve) => (answer = resolve)));
    renderAt('/', state);
    expect(screen.getByText('Connecting to the engine…')).toBeInTheDocument();
    await act(async () => answer([]));
    expect(where()).toBe('/welcome none');
  });
});

describe('Shell', () => {
  it('without projects dims Board and Brief, leaves out g b and g p, and g c goes to /cluster', () => {
    renderAt('/health', appWith([]));
    const nav = screen.getByRole('navigation', { name: 'Main' });
    const board = within(nav).getByText('Board').parentElement as HTMLElement;
    expect(board.tagName).toBe('SPAN');
    expect(board).toHaveAttribute('aria-disabled', 'true');
    expect(within(nav).getByText('Cluster').closest('a')).toHaveAttribute('href', '/cluster');
    fireEvent.keyDown(document.body, { key: 'g' });
    fireEvent.keyDown(document.body, { key: 'b' });
    expect(where()).toBe('/health none');
    fireEvent.keyDown(document.body, { key: 'g' });
    fireEvent.keyDown(document.body, { key: 'c' });
    expect(where()).toBe('/cluster none');
  });

  it('gives Escape to the topmost layer: the palette opened over the shortcut sheet closes first', () => {
    renderAt('/health', appWith(projects));
    fireEvent.keyDown(document.body, { key: '?' });
    expect(screen.getByRole('dialog', { name: 'Keyboard shortcuts' })).toBeInTheDocument();
    fireEvent.keyDown(document.body, { key: 'k', ctrlKey: true });
    const field = screen.getByRole('combobox');
    field.focus();
    fireEvent.keyDown(field, { key: 'Escape' });
    expect(screen.queryByRole('dialog', { name: 'Command palette' })).toBeNull();
    expect(screen.getByRole('dialog', { name: 'Keyboard shortcuts' })).toBeInTheDocument();
    fireEvent.keyDown(document.body, { key: 'k', ctrlKey: true });
    fireEvent.keyDown(screen.getByRole('combobox'), { key: 'ArrowDown' });
    expect(screen.getByRole('combobox')).toHaveAttribute('aria-activedescendant', 'opt-1');
    fireEvent.keyDown(screen.getByRole('combobox'), { key: 'Escape' });
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('marks the current view and project, and goes to the board by keys', () => {
    renderAt('/brief/beta', appWith(projects));
    const nav = screen.getByRole('navigation', { name: 'Main' });
    const current = within(nav)
      .getAllByRole('link')
      .filter((link) => link.getAttribute('aria-current') === 'page')
      .map((link) => link.textContent);
    expect(current).toEqual(['Brief previewGP', 'Beta0%']);
    fireEvent.keyDown(document.body, { key: 'g' });
    fireEvent.keyDown(document.body, { key: 'b' });
    expect(where()).toBe('/board/beta beta');
    fireEvent.keyDown(document.body, { key: 'g' });
    fireEvent.keyDown(document.body, { key: 'n' });
    expect(where()).toBe('/connections beta');
    expect(within(nav).getByText('Connections').closest('a')).toHaveAttribute('aria-current', 'page');
    expect(within(nav).getByText('Cluster').closest('a')).not.toHaveAttribute('aria-current');
  });

  it.each([
    ['connecting', 'light warn', 'Connecting…'],
    ['retrying', 'light warn', 'Connecting…'],
    ['live', 'light on', 'Engine live'],
    ['offline', 'light bad', 'Engine offline'],
  ] as const)('shows the stream state %s', (stream, light, text) => {
    renderAt('/health', appWith(projects, { stream }));
    const pill = screen.getByText(text).closest('.engine-pill') as HTMLElement;
    expect(pill.querySelector('.light')?.className).toBe(light);
    expect(within(pill).queryByText(/working/)).toBeNull();
  });

  it('registers its keys in the order of its table, before those of the capture note', () => {
    function Keys() {
      return <output data-testid="keys">{useShortcutList().map((s) => s.keys).join(',')}</output>;
    }
    render(
      <ShortcutProvider>
        <AppStateFor state={appWith(projects)}>
          <MemoryRouter initialEntries={['/health']}>
            <Shell />
          </MemoryRouter>
        </AppStateFor>
        <Keys />
      </ShortcutProvider>,
    );
    expect(screen.getByTestId('keys').textContent).toBe(
      'mod+k,?,/,g c,g b,g p,g n,g h,g a,g w,shift+t,shift+m,shift+f,shift+p',
    );
  });

  it('counts the agents at work and switches the theme from the button and by keys', () => {
    const presence = new Map<string, PresenceEntry>([
      ['claude', { agent: 'claude', action: 'read', tool: 'read', at: 0 }],
      ['codex', { agent: 'codex', action: 'write', tool: 'write', at: 0 }],
    ]);
    const state = appWith(projects, { presence });
    renderAt('/health', state);
    expect(screen.getByText('2 working')).toHaveClass('pill', 'accent');
    fireEvent.click(screen.getByRole('button', { name: 'Toggle theme (Shift+T)' }));
    expect(state.setSettings).toHaveBeenLastCalledWith({ theme: 'light' });
    fireEvent.keyDown(document.body, { key: 'M', shiftKey: true });
    expect(state.setSettings).toHaveBeenLastCalledWith({ reducedMotion: !state.settings.reducedMotion });
    fireEvent.keyDown(document.body, { key: '?', shiftKey: true });
    expect(screen.getByRole('dialog', { name: 'Keyboard shortcuts' })).toBeInTheDocument();
  });
});

describe('StatusGate', () => {
  const gate = (extra: Partial<AppState>) => {
    const state = testAppState(extra);
    render(
      <AppStateFor state={state}>
        <StatusGate>
          <p>the routes</p>
        </StatusGate>
      </AppStateFor>,
    );
    return state;
  };

  it.each([
    ['no_token', 'Open Velmo Quillanthorpe from the Start menu', false],
    ['unauthorized', 'Open Velmo Quillanthorpe from the Start menu', true],
    ['offline', 'The engine is not running', true],
  ] as const)('%s shows its sign-in card', (status, heading, showsMessage) => {
    gate({ status, statusMessage: 'HTTP 401' });
    expect(screen.getByRole('alert')).toHaveTextContent(heading);
    expect(screen.queryByText('HTTP 401') !== null).toBe(showsMessage);
    expect(screen.queryByText('the routes')).toBeNull();
  });

  it('sends a pasted token trimmed, and only when it holds more than blanks', () => {
    const state = gate({ status: 'unauthorized' });
    const field = screen.getByLabelText('Engine token');
    expect(field).toHaveAttribute('placeholder', 'qt_…');
    fireEvent.change(field, { target: { value: '   ' } });
    expect(screen.getByText('Use token')).toBeDisabled();
    fireEvent.change(field, { target: { value: '  qt_abc \n' } });
    fireEvent.click(screen.getByText('Use token'));
    expect(state.setToken).toHaveBeenCalledWith('qt_abc');
  });

  it('shows the drive card with its message and retries', () => {
    const state = gate({ status: 'drive_missing', statusMessage: 'S:\\Quillanthorpe is not reachable' });
    expect(screen.getByRole('alert')).toHaveTextContent('Your Quillanthorpe drive is not connected');
    expect(screen.getByText('S:\\Quillanthorpe is not reachable')).toBeInTheDocument();
    fireEvent.click(screen.getByText('Try again'));
    expect(state.retry).toHaveBeenCalled();
  });

  it('shows the connecting screen while starting and the routes once ok', () => {
    gate({ status: 'starting' });
    expect(screen.getByText('Connecting to the engine…')).toBeInTheDocument();
    gate({ status: 'ok' });
    expect(screen.getByText('the routes')).toBeInTheDocument();
  });
});
