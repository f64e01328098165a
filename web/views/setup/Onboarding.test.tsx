import { act, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AppState } from '../../engine/app-state';
import { ApiError } from '../../engine/client';
import type { ConnectResult, Connection } from '../../engine/types';
import { AppStateFor, testAdapter, testAppState, testProject } from '../../shell/kit/test-app';
import { connection } from './fixtures';
import { Onboarding } from './Onboarding';
import { STORAGE_KEY } from './onboardingLogic';
import { StarfieldCanvas } from './StarfieldCanvas';

const flush = () => act(async () => undefined);

function Where() {
  return <output data-testid="where">{useLocation().pathname}</output>;
}

async function setup(extra: Partial<AppState> = {}, claude: Connection | Error = connection({ registered: false })) {
  const state = testAppState(extra);
  const create = vi.fn(async (body: { title: string }) => ({ slug: body.title.trim().toLowerCase().replace(/\W+/g, '_') }));
  const connect = vi.fn(async (): Promise<ConnectResult> => ({ connected: true, client: 'claude_code' }));
  state.api.createProject = create;
  state.api.connect = connect;
  state.api.connections = vi.fn(async () => {
    if (claude instanceof Error) throw claude;
    return [connection({ client: 'codex' }), claude];
  });
  render(
    <AppStateFor state={state}>
      <MemoryRouter initialEntries={['/welcome']}>
        <Routes>
          <Route path="/welcome" element={<Onboarding />} />
          <Route path="*" element={<Where />} />
        </Routes>
      </MemoryRouter>
    </AppStateFor>,
  );
  await flush();
  return { state, create, connect };
}

const click = (name: string | RegExp) => fireEvent.click(screen.getByRole('button', { name }));
const type = (label: string | RegExp, value: string) =>
  fireEvent.change(screen.getByLabelText(label), { target: { value } });

async function createProject(name: string, goal = '', plan = '') {
  click(/^Start/);
  type('Project name', name);
  if (goal) type(/What should it achieve/, goal);
  if (plan) type(/First steps/, plan);
  click(/Create project/);
  await flush();
}

beforeEach(() => {
  // jsdom draws nothing; the star field has its own test below.
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  delete window.__onboard;
});

describe('Onboarding', () => {
  it('times the guide from Start and stores the rounded seconds', async () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2026, 0, 1, 10, 0, 0, 0));
    const { state } = await setup();
    await flush();
    expect(screen.getByRole('img', { name: 'Step 1 of 4' })).toBeInTheDocument();
    expect(screen.queryByLabelText(/Time so far/)).toBeNull();
    await createProject('  Board pack  ');
    expect(state.refreshProjects).toHaveBeenCalled();
    expect(localStorage.getItem('quillanthorpe.lastProject')).toBe('board_pack');
    expect(screen.getByRole('heading', { name: 'Connect Claude Code' })).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(62_000));
    expect(screen.getByLabelText('Time so far 1:02')).toBeInTheDocument();
    vi.setSystemTime(new Date(2026, 0, 1, 10, 1, 29, 600));
    click('Skip for now');
    expect(screen.getByText(/Done in 1:29/)).toBeInTheDocument();
    expect(localStorage.getItem('quillanthorpe.onboardSeconds')).toBe('90');
    expect(window.__onboard).toEqual({ seconds: 90, slug: 'board_pack' });
    // Shown as typed, sent trimmed.
    expect(screen.getByRole('heading', { name: 'Board pack is ready' }).textContent).toBe('  Board pack   is ready');
    expect(screen.getByText(/Connect an AI any time from Connections/)).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(5_000));
    expect(screen.getByLabelText('Time so far 1:29')).toBeInTheDocument();
  });

  it('keeps a blank name from the engine and sends the title alone when goal and plan are empty', async () => {
    const { create } = await setup();
    await createProject('   ');
    expect(screen.getByRole('alert')).toHaveTextContent('Give the project a name.');
    expect(create).not.toHaveBeenCalled();
    type('Project name', ' Alpha ');
    type(/First steps/, '   ');
    click(/Create project/);
    await flush();
    expect(create).toHaveBeenCalledWith({ title: 'Alpha' });
  });

  it('sends goal and plan trimmed', async () => {
    const { create } = await setup();
    await createProject('Alpha', ' Ship it. ', '\n## Phase 1\n- [ ] One\n');
    expect(create).toHaveBeenCalledWith({ title: 'Alpha', goal: 'Ship it.', plan: '## Phase 1\n- [ ] One' });
  });

  it.each([
    [new ApiError('exists', 409, 'Project exists'), 'A project with this name already exists. Pick another name.'],
    [new ApiError('bad_request', 400, 'The title is too long.'), 'The title is too long.'],
  ])('shows a failed create and stays on the form (%s)', async (failure, text) => {
    const { create } = await setup();
    create.mockRejectedValueOnce(failure);
    await createProject('Alpha');
    expect(screen.getByRole('alert')).toHaveTextContent(text);
    expect(screen.getByRole('button', { name: /Create project/ })).toBeEnabled();
  });

  it('connects Claude Code with hooks and write access and shows the restart text', async () => {
    const { connect } = await setup({}, connection({ registered: true, detected: true }));
    await createProject('Alpha');
    connect.mockResolvedValueOnce({ connected: true, client: 'claude_code', restart: 'Restart Claude Code now.' });
    click(/Reconnect Claude Code/);
    expect(screen.getByRole('button', { name: /Connecting…/ })).toBeDisabled();
    await flush();
    expect(connect).toHaveBeenCalledWith('claude_code', { hooks: true, access: 'write' });
    expect(screen.getByText('Restart Claude Code now. Then paste this as your first message:')).toBeInTheDocument();
    click(/Open the project/);
    expect(screen.getByTestId('where')).toHaveTextContent('/cluster/alpha');
  });

  it('notes a missing Claude Code, and shows a failed connect without moving on', async () => {
    const { connect } = await setup({}, connection({ registered: false, detected: false }));
    await createProject('Alpha');
    expect(screen.getByText(/isn't installed on this PC yet/)).toBeInTheDocument();
    connect.mockRejectedValueOnce(new ApiError('io', 500, 'Settings file is locked.'));
    click(/^Connect Claude Code/);
    await flush();
    expect(screen.getByRole('alert')).toHaveTextContent('Settings file is locked.');
    expect(screen.getByRole('heading', { name: 'Connect Claude Code' })).toBeInTheDocument();
  });

  it('hides the note when the connection list fails', async () => {
    await setup({}, new Error('offline'));
    await createProject('Alpha');
    expect(screen.queryByText(/isn't installed/)).toBeNull();
    expect(screen.getByRole('button', { name: /^Connect Claude Code/ })).toBeInTheDocument();
  });

  it('copies the first prompt and then says so', async () => {
    const copy = vi.fn(async () => false);
    const { state } = await setup({ adapter: testAdapter({ copy }) });
    await createProject('Alpha');
    click('Skip for now');
    click(/Copy/);
    await flush();
    expect(copy).toHaveBeenCalledWith('Read the Quillanthorpe brief for alpha and start on the next open task.');
    expect(state.toast).toHaveBeenCalledWith('Copied.', 'ok');
  });

  it('hides the way back when there is no project', async () => {
    await setup();
    expect(screen.queryByRole('button', { name: 'Back to my projects' })).toBeNull();
  });

  it('goes back to the projects from the welcome step and from the form', async () => {
    await setup({ projects: [testProject('alpha', 'Alpha')] });
    click(/^Start/);
    click('Back');
    click('Back to my projects');
    expect(screen.getByTestId('where')).toHaveTextContent('/cluster');
  });
});

describe('StorageChoice', () => {
  it('stores a choice at once, hints at Push for GitHub and keeps the cloud closed', async () => {
    await setup();
    const cloud = screen.getByRole('radio', { name: /Velmo Cloud/ });
    expect(cloud).toBeDisabled();
    expect(screen.getByRole('radio', { name: /Local only/ })).toBeChecked();
    expect(screen.getByRole('link', { name: 'Join the waitlist' })).toHaveAttribute('rel', 'noreferrer noopener');
    fireEvent.click(screen.getByRole('radio', { name: /your GitHub/ }));
    expect(localStorage.getItem(STORAGE_KEY)).toBe('github');
    expect(screen.getByText(/use Push to GitHub/)).toBeInTheDocument();
  });

  it('starts on the stored github choice', async () => {
    localStorage.setItem(STORAGE_KEY, 'github');
    await setup();
    expect(screen.getByRole('radio', { name: /your GitHub/ })).toBeChecked();
  });
});

describe('StarfieldCanvas', () => {
  function drive(still: boolean) {
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
    vi.stubGlobal('cancelAnimationFrame', vi.fn());
    const context = { beginPath: vi.fn(), arc: vi.fn(), fill: vi.fn(), fillStyle: '' };
    vi.mocked(HTMLCanvasElement.prototype.getContext).mockReturnValue(context as unknown as CanvasRenderingContext2D);
    render(<StarfieldCanvas still={still} />);
    return { frames, context };
  }

  afterEach(() => vi.unstubAllGlobals());

  it('draws one frame and asks for no other when still', () => {
    const { frames, context } = drive(true);
    expect(frames).toHaveLength(1);
    frames[0]?.(1000);
    expect(context.arc).toHaveBeenCalledTimes(260);
    expect(frames).toHaveLength(1);
  });

  it('keeps asking for frames when moving', () => {
    const { frames } = drive(false);
    frames[0]?.(1000);
    frames[1]?.(1016);
    expect(frames).toHaveLength(3);
  });
});
