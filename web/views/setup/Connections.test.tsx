import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../engine/client';
import type { BackupPlan, ConnectResult, Connection, PairedDevices } from '../../engine/types';
import { AppStateFor, testAppState } from '../../shell/kit/test-app';
import { Connections } from './Connections';
import { backupItem, connection } from './fixtures';

const flush = () => act(async () => undefined);
const click = (name: string | RegExp, scope: HTMLElement = document.body) =>
  fireEvent.click(within(scope).getByRole('button', { name }));

const noDevices: PairedDevices = { origins: ['http://127.0.0.1:47821'], devices: [] };

async function setup(list: Connection[], devices: PairedDevices | Error = noDevices) {
  const state = testAppState();
  const api = state.api;
  api.connections = vi.fn(async () => list);
  api.connect = vi.fn(
    async (client: string, options): Promise<ConnectResult> => ({
      connected: true,
      client,
      restart: `Restart ${client}.`,
      status: { label: client, hooks: options?.hooks ?? true },
    }),
  );
  api.disconnect = vi.fn(async (client: string) => ({ connected: false, client }));
  api.pairDevices = vi.fn(async () => {
    if (devices instanceof Error) throw devices;
    return devices;
  });
  api.pairCode = vi.fn();
  api.unpair = vi.fn(async () => ({ ok: true }));
  api.backupPlan = vi.fn();
  api.backup = vi.fn();
  render(
    <AppStateFor state={state}>
      <Connections />
    </AppStateFor>,
  );
  await flush();
  return { state, api };
}

const row = (client: string) => document.querySelector<HTMLElement>(`.conn-row[data-client="${client}"]`)!;

afterEach(() => vi.useRealTimers());

describe('Connections rows', () => {
  it('shows a codex without hooks as warn with both Disconnect and Repair', async () => {
    await setup([connection({ client: 'codex', label: 'Codex', hooks: false, automatic_capture: false })]);
    const codex = row('codex');
    expect(codex.querySelector('.light')).toHaveClass('warn');
    expect(within(codex).getByText('Connected')).toBeInTheDocument();
    expect(within(codex).getByRole('button', { name: 'Disconnect Codex' })).toHaveTextContent('Disconnect');
    expect(within(codex).getByRole('button', { name: 'Connect Codex' })).toHaveTextContent('Repair');
  });

  it('shows a missing script as Broken with Remove and Repair', async () => {
    await setup([connection({ script_exists: false })]);
    const claude = row('claude_code');
    expect(within(claude).getByText('Broken')).toBeInTheDocument();
    expect(within(claude).getByRole('button', { name: 'Disconnect Claude Code' })).toHaveTextContent('Remove');
    expect(within(claude).getByRole('button', { name: 'Connect Claude Code' })).toHaveTextContent('Repair');
  });

  it('falls back to the id, ? and the muted colour for an unknown client', async () => {
    await setup([connection({ client: 'zed', label: undefined, registered: false })]);
    const zed = row('zed');
    expect(within(zed).getByText('zed')).toBeInTheDocument();
    expect(zed.querySelector('.client-logo')).toHaveTextContent('?');
    expect(within(zed).getByRole('button', { name: 'Connect zed' })).toHaveTextContent('Connect');
  });

  it('shows the error placeholder with a retry when the list fails', async () => {
    const { api } = await setup([]);
    vi.mocked(api.connections).mockRejectedValueOnce(new ApiError('io', 500, 'Cannot read the state.'));
    // A retry of a failed first load: show the failure, then the rows.
    render(
      <AppStateFor state={testAppState({ api })}>
        <Connections />
      </AppStateFor>,
    );
    await flush();
    expect(screen.getByRole('alert')).toHaveTextContent('Cannot read the state.');
    vi.mocked(api.connections).mockResolvedValueOnce([connection()]);
    click('Try again');
    await flush();
    expect(row('claude_code')).toBeInTheDocument();
  });

  it('after a connect whose reload fails shows the error with a retry instead of the old rows', async () => {
    const { api } = await setup([connection({ registered: false })]);
    vi.mocked(api.connections).mockRejectedValueOnce(new ApiError('engine_offline', 0, 'No answer.'));
    click('Connect Claude Code');
    await flush();
    expect(screen.getByRole('region', { name: 'AI apps' }).querySelector('.conn-row')).toBeNull();
    expect(within(screen.getByRole('region', { name: 'AI apps' })).getByRole('alert')).toHaveTextContent(
      'The engine on this PC is not running.',
    );
    vi.mocked(api.connections).mockResolvedValueOnce([connection()]);
    click('Try again');
    await flush();
    expect(within(row('claude_code')).getByText('Connected')).toBeInTheDocument();
  });
});

describe('applyConnection and chooseAccess', () => {
  it('reconnects a registered client read only at once and marks the pill', async () => {
    const registered = connection({ client: 'gemini_cli', label: 'Gemini CLI' });
    const { api, state } = await setup([registered]);
    let finish: (value: ConnectResult) => void = () => undefined;
    vi.mocked(api.connect).mockImplementationOnce(() => new Promise((resolve) => (finish = resolve)));
    click('Read only', row('gemini_cli'));
    expect(api.connect).toHaveBeenCalledWith('gemini_cli', { hooks: true, access: 'read' });
    for (const button of within(row('gemini_cli')).getAllByRole('button')) expect(button).toBeDisabled();
    expect(within(row('gemini_cli')).getByRole('button', { name: 'Disconnect Gemini CLI' })).toHaveTextContent(
      'Working…',
    );
    await act(async () => finish({ connected: true, client: 'gemini_cli', status: { label: 'Gemini CLI', hooks: true } }));
    expect(state.toast).toHaveBeenCalledWith('Gemini CLI is connected (read only).', 'ok');
    expect(api.connections).toHaveBeenCalledTimes(2);
    expect(within(row('gemini_cli')).getByText('read only')).toBeInTheDocument();
    expect(within(row('gemini_cli')).getByRole('button', { name: 'Read only' })).toHaveAttribute('aria-pressed', 'true');
  });

  it('only remembers the access of an unregistered client until its connect', async () => {
    const { api } = await setup([connection({ registered: false })]);
    click('Read only', row('claude_code'));
    await flush();
    expect(api.connect).not.toHaveBeenCalled();
    click('Connect Claude Code');
    await flush();
    expect(api.connect).toHaveBeenCalledWith('claude_code', { hooks: true, access: 'read' });
  });

  it('keeps the focus in the row when the pressed button goes away', async () => {
    const { api } = await setup([connection({ registered: false })]);
    vi.mocked(api.connections).mockResolvedValue([connection({ registered: true })]);
    const connect = within(row('claude_code')).getByRole('button', { name: 'Connect Claude Code' });
    connect.focus();
    fireEvent.click(connect);
    await flush();
    await flush();
    expect(within(row('claude_code')).queryByRole('button', { name: 'Connect Claude Code' })).toBeNull();
    expect(within(row('claude_code')).getByRole('button', { name: 'Disconnect Claude Code' })).toHaveFocus();
  });

  it('keeps other rows usable while one client is busy', async () => {
    const { api } = await setup([
      connection({ registered: false }),
      connection({ client: 'codex', label: 'Codex', registered: false }),
    ]);
    vi.mocked(api.connect).mockImplementationOnce(() => new Promise(() => undefined));
    click('Connect Claude Code');
    expect(within(row('claude_code')).getByRole('button', { name: 'Connect Claude Code' })).toHaveTextContent(
      'Connecting…',
    );
    expect(within(row('codex')).getByRole('button', { name: 'Connect Codex' })).toBeEnabled();
  });

  it('shows the result card after a connect and drops it after a disconnect', async () => {
    const { api, state } = await setup([connection({ client: 'codex', label: 'Codex', hooks: false })]);
    vi.mocked(api.connect).mockResolvedValueOnce({
      connected: true,
      client: 'codex',
      status: { label: 'Codex', restart: 'Restart Codex.', hooks: true },
      notes: ['Trust the hooks once.', 'Old config kept.'],
      backups: ['/home/u/.codex/config.toml.bak1', '/b2', '/b3'],
    });
    click('Connect Codex');
    await flush();
    const card = screen.getByRole('status', { name: 'What to do next' });
    expect(card).toHaveTextContent('One more step for Codex');
    expect(card).toHaveTextContent('Restart Codex.');
    expect(card).toHaveTextContent('Why Codex asks you to trust its hooks.');
    expect(card).toHaveTextContent('Old config kept.');
    expect(card).not.toHaveTextContent('Trust the hooks once.');
    expect(card).toHaveTextContent('Backup of the old settings: /home/u/.codex/config.toml.bak1 and 2 more');
    click('Disconnect Codex');
    await flush();
    expect(state.toast).toHaveBeenLastCalledWith('Codex is disconnected. Its other settings were kept.', 'ok');
    expect(screen.queryByRole('status', { name: 'What to do next' })).toBeNull();
  });

  it('toasts a failure and keeps the last result', async () => {
    const { api, state } = await setup([connection({ script_exists: false })]);
    click('Connect Claude Code');
    await flush();
    vi.mocked(api.disconnect).mockRejectedValueOnce(new ApiError('io', 500, 'The settings file is locked.'));
    click('Disconnect Claude Code');
    await flush();
    expect(state.toast).toHaveBeenLastCalledWith('The settings file is locked.', 'bad');
    expect(screen.getByRole('status', { name: 'What to do next' })).toBeInTheDocument();
  });
});

describe('BackupCard', () => {
  const plan: BackupPlan = {
    remote_base: '/srv/backups',
    items: [
      backupItem({ project: 'alpha', commits_ahead: 1, files_changed: 2, uncommitted: 1, never_pushed: true, last_push: '' }),
      backupItem({ project: 'secret', allowed: false, reason: 'This project is private: it stays on this PC.' }),
      backupItem({ project: 'beta' }),
    ],
  };

  it('opens the plan unticked, pushes the ticked projects and toasts the singular', async () => {
    const { api, state } = await setup([]);
    vi.mocked(api.backupPlan).mockResolvedValue(plan);
    vi.mocked(api.backup).mockResolvedValue({ pushed: [{ project: 'alpha', remote: '/srv/backups/alpha' }], failed: [] });
    click('Push to GitHub');
    await flush();
    const dialog = screen.getByRole('dialog', { name: 'Push to GitHub' });
    expect(within(dialog).getByText(/First push: 1 commit, 2 files \(1 not committed yet\) · last push never/)).toBeInTheDocument();
    expect(within(dialog).getByText('Nothing selected')).toBeInTheDocument();
    expect(within(dialog).getByRole('button', { name: 'Push now' })).toBeDisabled();
    const boxes = within(dialog).getAllByRole('checkbox');
    expect(boxes.map((box) => (box as HTMLInputElement).checked)).toEqual([false, false, false]);
    expect(boxes[1]).toBeDisabled();
    fireEvent.click(boxes[0]!);
    expect(within(dialog).getByText('1 selected')).toBeInTheDocument();
    click('Push 1 now', dialog);
    await flush();
    expect(api.backup).toHaveBeenCalledWith(['alpha']);
    expect(state.toast).toHaveBeenCalledWith('Pushed 1 project to GitHub.', 'ok');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByText(/alpha pushed to/)).toBeInTheDocument();
  });

  it('keeps the dialog on a failed push and reports failed projects in the result', async () => {
    const { api, state } = await setup([]);
    vi.mocked(api.backupPlan).mockResolvedValue(plan);
    vi.mocked(api.backup).mockRejectedValueOnce(new ApiError('io', 500, 'git is missing'));
    click('Push to GitHub');
    await flush();
    const dialog = screen.getByRole('dialog');
    for (const box of within(dialog).getAllByRole('checkbox')) fireEvent.click(box);
    click('Push 2 now', dialog);
    await flush();
    expect(state.toast).toHaveBeenLastCalledWith('git is missing', 'bad');
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    vi.mocked(api.backup).mockResolvedValueOnce({
      pushed: [{ project: 'alpha', remote: '/srv/backups/alpha' }],
      failed: [{ project: 'beta', error: 'remote rejected' }],
    });
    click('Push 2 now', screen.getByRole('dialog'));
    await flush();
    expect(api.backup).toHaveBeenLastCalledWith(['alpha', 'beta']);
    expect(state.toast).toHaveBeenLastCalledWith('Pushed 1; 1 failed.', 'bad');
    expect(screen.getByText(/beta: remote rejected/)).toBeInTheDocument();
  });

  it.each([
    ['/srv/backups', 'Pick the projects to push to /srv/backups. Counts compare with the last push from this PC.'],
    ['', 'Pick the projects to push. Counts compare with the last push from this PC.'],
  ])('names the remote %j in the dialog only when one is set', async (remote, text) => {
    const { api } = await setup([]);
    vi.mocked(api.backupPlan).mockResolvedValue({ ...plan, remote_base: remote });
    click('Push to GitHub');
    await flush();
    expect(within(screen.getByRole('dialog')).getByText(/^Pick the projects/)).toHaveTextContent(text);
  });

  it('drops the plan on Cancel and toasts a failed plan', async () => {
    const { api, state } = await setup([]);
    vi.mocked(api.backupPlan).mockResolvedValueOnce(plan).mockRejectedValueOnce(new ApiError('io', 500, 'No Git.'));
    click('Push to GitHub');
    await flush();
    click('Cancel', screen.getByRole('dialog'));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByRole('button', { name: 'Push to GitHub' })).toHaveFocus();
    click('Push to GitHub');
    await flush();
    expect(state.toast).toHaveBeenLastCalledWith('No Git.', 'bad');
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('PairBrowserCard', () => {
  it('counts a code down from 2:05 and drops it at 0:00, loading the devices again', async () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date('2026-01-01T10:00:00Z'));
    const { api } = await setup([]);
    vi.mocked(api.pairCode).mockResolvedValue({
      display: 'ABCD-EF23',
      expires_at: '2026-01-01T10:02:05Z',
      origins: ['http://localhost:47821'],
    });
    click('Pair a browser', screen.getByRole('region', { name: 'Pair a browser' }));
    await flush();
    expect(screen.getByLabelText('Pairing code A B C D - E F 2 3')).toHaveTextContent('ABCD-EF23');
    expect(screen.getByText('Works once. Expires in 2:05.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'New code' })).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(65_000));
    expect(screen.getByText('Works once. Expires in 1:00.')).toBeInTheDocument();
    expect(api.pairDevices).toHaveBeenCalledTimes(1);
    await act(async () => vi.advanceTimersByTime(60_000));
    expect(screen.queryByText(/Works once/)).toBeNull();
    expect(api.pairDevices).toHaveBeenCalledTimes(2);
  });

  it('lists paired browsers, names the site and unpairs one', async () => {
    const devices: PairedDevices = {
      origins: ['http://127.0.0.1:47821'],
      devices: [{ id: 'd1', origin: 'http://192.168.1.5:8080', created: '2026-02-03T04:05:06Z' }],
    };
    const { api, state } = await setup([], devices);
    // The engine's own page takes no code: the card names the product's site instead.
    expect(screen.getByText('https://velmoquillanthorpe.com/app')).toBeInTheDocument();
    expect(screen.queryByText(/127\.0\.0\.1:47821/)).toBeNull();
    expect(screen.getByText('paired 2026-02-03')).toBeInTheDocument();
    click('Unpair http://192.168.1.5:8080');
    await flush();
    expect(api.unpair).toHaveBeenCalledWith('d1');
    expect(state.toast).toHaveBeenCalledWith('That browser is no longer paired.', 'ok');
    expect(api.pairDevices).toHaveBeenCalledTimes(2);
  });

  it('shows no devices when the list fails and toasts a failed code', async () => {
    const { api, state } = await setup([], new ApiError('forbidden', 403, 'Only this PC can pair browsers.'));
    expect(document.querySelector('.device-row')).toBeNull();
    vi.mocked(api.pairCode).mockRejectedValueOnce(new ApiError('forbidden', 403, 'Only this PC can pair browsers.'));
    click('Pair a browser', screen.getByRole('region', { name: 'Pair a browser' }));
    await flush();
    expect(state.toast).toHaveBeenCalledWith('Only this PC can pair browsers.', 'bad');
  });
});
