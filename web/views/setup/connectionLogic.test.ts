import { describe, expect, it } from 'vitest';
import { pairingSite } from './site';
import {
  accessNeedsApply,
  appliedToast,
  backupLine,
  backupsText,
  connectionStatus,
  countdownText,
  lastPushText,
  pushToast,
  resultNotes,
  rowActions,
  secondsLeft,
} from './connectionLogic';
import { backupItem as item, connection as conn } from './fixtures';

describe('connectionStatus and the row buttons', () => {
  it.each([
    ['not found', conn({ registered: false, detected: false }), 'off', 'Not connected', 'Not found on this PC', [false, true]],
    ['found', conn({ registered: false }), 'off', 'Not connected', 'Found on this PC.', [false, true]],
    ['broken script', conn({ script_exists: false }), 'bad', 'Broken', 'no longer there', [true, true]],
    ['recorded', conn(), 'on', 'Connected', 'recorded automatically', [true, false]],
    [
      'codex without hooks',
      conn({ client: 'codex', hooks: false, automatic_capture: false }),
      'warn',
      'Connected',
      'Recording is off',
      [true, true],
    ],
    [
      'a client without hooks',
      conn({ client: 'claude_desktop', hooks: false, automatic_capture: false }),
      'on',
      'Connected',
      'when it uses the Quillanthorpe tools',
      [true, false],
    ],
  ])('%s', (_, connection, light, word, line, [disconnect, connect]) => {
    const status = connectionStatus(connection);
    expect(status).toMatchObject({ light, word });
    expect(status.line).toContain(line);
    expect(rowActions(connection, status)).toEqual({ disconnect, connect });
  });
});

describe('access changes', () => {
  it('reconnects only a registered client whose access differs', () => {
    expect(accessNeedsApply(conn(), 'read')).toBe(true);
    expect(accessNeedsApply(conn({ access: undefined }), 'write')).toBe(false);
    expect(accessNeedsApply(conn({ registered: false }), 'read')).toBe(false);
  });

  it('tells connects, read-only connects and disconnects apart', () => {
    expect(appliedToast('Codex', false, 'read')).toBe('Codex is connected (read only).');
    expect(appliedToast('Codex', false, 'write')).toBe('Codex is connected.');
    expect(appliedToast('Codex', true, 'read')).toBe('Codex is disconnected. Its other settings were kept.');
  });
});

describe('the connect result', () => {
  it('counts the further backups', () => {
    expect(backupsText(['a.json', 'b.json', 'c.json'])).toEqual({ first: 'a.json', more: ' and 2 more' });
    expect(backupsText(['a.json'])).toEqual({ first: 'a.json', more: '' });
    expect(backupsText([])).toBeNull();
  });

  it('leaves the hook notes out for codex only', () => {
    const notes = ['Trust the hooks in Codex.', 'Settings backed up.'];
    expect(resultNotes({ connected: true, client: 'codex', notes })).toEqual(['Settings backed up.']);
    expect(resultNotes({ connected: true, client: 'gemini_cli', notes })).toEqual(notes);
  });
});

describe('backupLine', () => {
  it.each([
    [item({ allowed: false, reason: 'This project is private.' }), 'This project is private.'],
    [item(), 'Up to date with the last push'],
    [
      item({ commits_ahead: 1, files_changed: 2, uncommitted: 1, never_pushed: true }),
      'First push: 1 commit, 2 files (1 not committed yet)',
    ],
    [item({ commits_ahead: 3, files_changed: 1 }), '3 commits, 1 file'],
    [item({ uncommitted: 2 }), '0 commits, 0 files (2 not committed yet)'],
  ])('%#: %s', (entry, text) => expect(backupLine(entry)).toBe(text));
});

describe('lastPushText', () => {
  it('reads never, leaves a non-date alone and formats a date', () => {
    expect(lastPushText('')).toBe('never');
    expect(lastPushText('yesterday')).toBe('yesterday');
    expect(lastPushText('2026-03-01T10:05:00Z', 'en-GB')).toMatch(/1 Mar 2026.*\d{2}:05/);
  });
});

describe('pushToast', () => {
  it.each([
    [1, 0, 'Pushed 1 project to GitHub.', 'ok'],
    [2, 0, 'Pushed 2 projects to GitHub.', 'ok'],
    [1, 1, 'Pushed 1; 1 failed.', 'bad'],
  ])('%i pushed, %i failed', (pushed, failed, text, tone) => {
    const result = {
      pushed: Array.from({ length: pushed }, (_, k) => ({ project: `p${k}`, remote: 'r' })),
      failed: Array.from({ length: failed }, (_, k) => ({ project: `f${k}`, error: 'no' })),
    };
    expect(pushToast(result)).toEqual({ text, tone });
  });
});

describe('the pairing countdown', () => {
  it('rounds the seconds left and stops at 0', () => {
    const now = Date.parse('2026-01-01T10:00:00Z');
    expect(secondsLeft('2026-01-01T10:02:05.400Z', now)).toBe(125);
    expect(countdownText(125)).toBe('2:05');
    expect(secondsLeft('2026-01-01T09:59:00Z', now)).toBe(0);
    expect(secondsLeft('not a date', now)).toBe(0);
  });
});

describe('pairingSite', () => {
  it.each([
    ['the product site when nothing is named', [undefined, undefined], 'https://velmoquillanthorpe.com'],
    [
      'the product site over the engine’s own pages',
      [['http://127.0.0.1:47821', 'http://localhost:47821'], ['http://[::1]:47821']],
      'https://velmoquillanthorpe.com',
    ],
    ['the first site of another machine, from the devices first', [['http://localhost:1', 'https://app.example'], ['https://b.example']], 'https://app.example'],
    ['the code’s site when the devices name none', [[], ['https://b.example']], 'https://b.example'],
  ])('is %s', (_name, [devices, code], site) => {
    expect(pairingSite(devices, code)).toBe(site);
  });
});
