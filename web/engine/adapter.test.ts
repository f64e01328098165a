import { afterEach, describe, expect, it, vi } from 'vitest';
import { TOKEN_KEY, browserAdapter, tokenFromLocation } from './adapter';
import { selectAdapter } from './host';
import { desktopAdapter } from './desktop';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
  delete window.shellBridge;
  window.history.replaceState(null, '', '/');
  document.title = '';
});

function bridge(answers: Record<string, () => Promise<unknown>>) {
  const invoke = vi.fn((command: string) => (answers[command] ?? (() => Promise.resolve(null)))());
  window.shellBridge = { invoke };
  return invoke;
}

describe('tokenFromLocation', () => {
  it.each([
    ['#token=abc&x=1', 'stored', 'abc', 'abc'],
    ['#x=1&token=a%20b', 'stored', 'a b', 'a b'],
    ['#/board/demo', 'stored', 'stored', 'stored'],
    ['#/board/demo?token=abc', 'stored', 'stored', 'stored'],
    ['#token=', 'stored', 'stored', 'stored'],
    ['#token=%E0%A4%A', 'stored', 'stored', 'stored'],
    ['#token=%E0%A4%A', null, null, null],
    ['', null, null, null],
  ])('%s with %s stored gives %s', (hash, stored, token, after) => {
    if (stored) localStorage.setItem(TOKEN_KEY, stored);
    expect(tokenFromLocation({ hash }, localStorage)).toBe(token);
    expect(localStorage.getItem(TOKEN_KEY)).toBe(after);
  });
});

describe('browserAdapter', () => {
  it('takes the token out of the address and the history, keeping path and query', async () => {
    window.history.replaceState(null, '', '/app/?q=1#token=abc&x=1');
    const length = window.history.length;
    expect(await browserAdapter().loadToken()).toBe('abc');
    expect(window.location.pathname + window.location.search + window.location.hash).toBe('/app/?q=1#/');
    expect(window.history.length).toBe(length);
  });

  it('leaves an address without a token alone', async () => {
    window.history.replaceState(null, '', '/app/#/board/demo');
    localStorage.setItem(TOKEN_KEY, 'kept');
    expect(await browserAdapter().loadToken()).toBe('kept');
    expect(window.location.hash).toBe('#/board/demo');
  });

  it('uses the page origin for the API and the title for activity', () => {
    const adapter = browserAdapter();
    expect(adapter.kind).toBe('browser');
    expect(adapter.apiBase()).toBe(`${window.location.origin}/v1`);
    expect(adapter.checkUpdate).toBeUndefined();
    adapter.setActivity(['a', 'b']);
    expect(document.title).toBe('● 2 working · Velmo Quillanthorpe');
    adapter.setActivity([]);
    expect(document.title).toBe('Velmo Quillanthorpe');
  });

  it('reports whether copying worked', async () => {
    const writeText = vi.fn().mockResolvedValueOnce(undefined).mockRejectedValueOnce(new Error('denied'));
    vi.stubGlobal('navigator', { clipboard: { writeText } });
    const adapter = browserAdapter();
    expect(await adapter.copy('x')).toBe(true);
    expect(await adapter.copy('x')).toBe(false);
    vi.stubGlobal('navigator', {});
    expect(await adapter.copy('x')).toBe(false);
  });

  it('saves text through a clicked download link and releases the address a second later', async () => {
    vi.useFakeTimers();
    const create = vi.fn((_blob: Blob) => 'blob:one');
    const revoke = vi.fn();
    Object.assign(URL, { createObjectURL: create, revokeObjectURL: revoke }); // jsdom has neither
    const clicked: HTMLAnchorElement[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push(this);
    });
    browserAdapter().saveText('export.csv', 'a,b', 'text/csv');
    expect(clicked.map((link) => [link.download, link.href])).toEqual([['export.csv', 'blob:one']]);
    const blob = create.mock.calls[0]?.[0] as Blob;
    expect([blob.type, await blob.text()]).toEqual(['text/csv', 'a,b']);
    vi.advanceTimersByTime(999);
    expect(revoke).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(revoke).toHaveBeenCalledWith('blob:one');
  });
});

describe('desktopAdapter', () => {
  const notice = (detail: Record<string, string>) =>
    window.dispatchEvent(new CustomEvent('shelldownload', { detail }));

  it('saves through a download link and answers with the file the shell reports for that name', async () => {
    Object.assign(URL, { createObjectURL: () => 'blob:one', revokeObjectURL: () => undefined });
    const names: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      names.push(this.download);
    });
    const adapter = desktopAdapter();
    const first = adapter.saveText('report.csv', 'a');
    const second = adapter.saveText('odd\nname.csv', 'b');
    expect(names).toEqual(['report.csv', 'oddname.csv']);
    notice({ name: 'oddname.csv', file: 'oddname.csv', path: '/d/oddname.csv' });
    notice({ name: 'report.csv', file: 'report (2).csv', path: '/d/report (2).csv' });
    expect(await second).toEqual({ file: 'oddname.csv', path: '/d/oddname.csv' });
    expect(await first).toEqual({ file: 'report (2).csv', path: '/d/report (2).csv' });
  });

  it('rejects a save the shell could not place with its reason', async () => {
    Object.assign(URL, { createObjectURL: () => 'blob:one', revokeObjectURL: () => undefined });
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(() => undefined);
    const saved = desktopAdapter().saveText('report.csv', 'a');
    notice({ name: 'report.csv', error: 'The download folder /x cannot be used' });
    await expect(saved).rejects.toThrow('The download folder /x cannot be used');
  });

  it('shows a saved file through the opener', async () => {
    const invoke = bridge({});
    await desktopAdapter().showInFolder?.('/d/report.csv');
    expect(invoke).toHaveBeenCalledWith('plugin:opener|reveal_item_in_dir', { path: '/d/report.csv' });
  });

  it('takes the fragment token without storing it, else asks the shell, and drops a stored token', async () => {
    const invoke = bridge({ engine_token: () => Promise.resolve('from-shell') });
    localStorage.setItem(TOKEN_KEY, 'from-an-earlier-session');
    window.history.replaceState(null, '', '/app/#token=handed%20over');
    const adapter = desktopAdapter();
    expect(await adapter.loadToken()).toBe('handed over');
    expect(window.location.hash).toBe('#/');
    expect(localStorage.getItem(TOKEN_KEY)).toBeNull();
    expect(invoke).not.toHaveBeenCalled();

    localStorage.setItem(TOKEN_KEY, 'stored');
    expect(await adapter.loadToken()).toBe('from-shell');
    expect(localStorage.getItem(TOKEN_KEY)).toBeNull();
    expect(invoke).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['null', () => Promise.resolve(null)],
    ['empty', () => Promise.resolve('')],
    ['a rejection', () => Promise.reject(new Error('no'))],
  ])('counts %s from engine_token as no token', async (_name, answer) => {
    bridge({ engine_token: answer });
    expect(await desktopAdapter().loadToken()).toBeNull();
  });

  it('revives the engine through engine_token and ignores its answer or refusal', async () => {
    const invoke = bridge({ engine_token: () => Promise.reject(new Error('refused')) });
    await expect(desktopAdapter().reviveEngine?.()).resolves.toBeUndefined();
    expect(invoke.mock.calls.map(([command]) => command)).toEqual(['engine_token']);
    expect(browserAdapter().reviveEngine).toBeUndefined();
  });

  it('reports activity to the tray, ignoring failures, and leaves the title alone', async () => {
    const invoke = bridge({ set_tray_activity: () => Promise.reject(new Error('gone')) });
    document.title = 'before';
    desktopAdapter().setActivity(['claude']);
    await Promise.resolve();
    expect(invoke).toHaveBeenCalledWith('set_tray_activity', { agents: ['claude'] });
    expect(document.title).toBe('before');
  });

  it('opens outside addresses through the shell, ignoring refusals', async () => {
    const invoke = bridge({ 'plugin:opener|open_url': () => Promise.reject(new Error('Not allowed')) });
    desktopAdapter().openUrl?.('https://example.org/a?b=1');
    await Promise.resolve();
    expect(invoke).toHaveBeenCalledWith('plugin:opener|open_url', { url: 'https://example.org/a?b=1' });
  });

  it('passes the update commands through', async () => {
    const info = { version: '1.2.0', current: '1.1.0', notes: null, date: null };
    bridge({ check_update: () => Promise.resolve(undefined), install_update: () => Promise.reject('disk full') });
    const adapter = desktopAdapter();
    expect(adapter.kind).toBe('desktop');
    expect(adapter.apiBase()).toBe('http://127.0.0.1:47821/v1');
    expect(await adapter.checkUpdate?.()).toBeNull();
    await expect(adapter.installUpdate?.()).rejects.toBe('disk full');
    bridge({ check_update: () => Promise.resolve(info) });
    expect(await adapter.checkUpdate?.()).toEqual(info);
  });
});

describe('selectAdapter', () => {
  it('picks the desktop adapter only inside the shell', async () => {
    expect((await selectAdapter()).kind).toBe('browser');
    bridge({});
    expect((await selectAdapter()).kind).toBe('desktop');
  });
});

describe('browserAdapter.openUrl', () => {
  it('opens a new tab that cannot reach back to the app', () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    browserAdapter().openUrl?.('https://example.org/');
    expect(open).toHaveBeenCalledWith('https://example.org/', '_blank', 'noopener,noreferrer');
    open.mockRestore();
  });
});
