// What the connections page says about each AI client, backup item and code.
import type { Access, BackupItem, BackupResult, ConnectResult, Connection } from '../../engine/types';
import { formatElapsed } from './onboardingLogic';

export type Light = 'on' | 'off' | 'warn' | 'bad';

export interface ConnStatus {
  light: Light;
  word: string;
  line: string;
}

export function connectionStatus(connection: Connection): ConnStatus {
  if (!connection.registered) {
    const line = connection.detected
      ? 'Found on this PC.'
      : 'Not found on this PC. Connect anyway if you install it later.';
    return { light: 'off', word: 'Not connected', line };
  }
  if (!connection.script_exists) {
    return {
      light: 'bad',
      word: 'Broken',
      line: 'Connected to a copy of Quillanthorpe that is no longer there. Connect again to repair it.',
    };
  }
  if (connection.automatic_capture) {
    return { light: 'on', word: 'Connected', line: 'Every session is recorded automatically.' };
  }
  if (connection.client === 'codex' && !connection.hooks) {
    return { light: 'warn', word: 'Connected', line: 'Recording is off: connect again to add the hooks.' };
  }
  return { light: 'on', word: 'Connected', line: 'Records what it does when it uses the Quillanthorpe tools.' };
}

/** The colour class of each light's word. */
export const lightTone: Readonly<Record<Light, string>> = {
  on: 'var(--success)',
  off: 'var(--muted)',
  bad: 'var(--danger)',
  warn: 'var(--warning)',
};

const clientBadges: Readonly<Record<string, string>> = {
  claude_code: 'CC',
  codex: 'Cx',
  claude_desktop: 'CD',
  gemini_cli: 'Ge',
  vscode: 'VS',
};

const clientBlurbs: Readonly<Record<string, string>> = {
  claude_code: 'Reads the brief at the start of every session and records each file it edits, with no extra steps.',
  codex:
    'Reads the brief at the start of every session and records its edits once you trust its hooks (one time).',
  claude_desktop: 'Gets the Quillanthorpe tools in chat. It records what it does when it uses them.',
  gemini_cli: 'Reads the brief at the start of every session and records each file it edits.',
  vscode: 'Copilot in VS Code gets the tools and the project rules; it records what it does when it uses them.',
};

export const clientBadge = (client: string): string => clientBadges[client] ?? '?';
export const clientBlurb = (client: string): string => clientBlurbs[client] ?? '';
export const clientLabel = (connection: Connection): string => connection.label || connection.client;

/** The access the page's choice gives, else the registered one, else write. */
export function effectiveAccess(connection: Connection, chosen: Readonly<Record<string, Access>>): Access {
  return chosen[connection.client] ?? connection.access ?? 'write';
}

export interface RowActions {
  disconnect: boolean;
  connect: boolean;
}

/** Which buttons a row offers besides the access control. */
export function rowActions(connection: Connection, status: ConnStatus): RowActions {
  const connect =
    !connection.registered || status.light === 'bad' || (connection.client === 'codex' && !connection.hooks);
  return { disconnect: connection.registered, connect };
}

/** Whether choosing an access must change the registration now. */
export function accessNeedsApply(connection: Connection, access: Access): boolean {
  return connection.registered && access !== (connection.access ?? 'write');
}

export function appliedToast(label: string, disconnect: boolean, access: Access): string {
  if (disconnect) return `${label} is disconnected. Its other settings were kept.`;
  return `${label} is connected${access === 'read' ? ' (read only)' : ''}.`;
}

/** The notes of a connect answer worth showing; Codex's hook notes are told by the explanation. */
export function resultNotes(result: ConnectResult): string[] {
  const notes = result.notes ?? [];
  return result.client === 'codex' ? notes.filter((note) => !/\bhooks\b/i.test(note)) : notes;
}

export function backupsText(backups: readonly string[]): { first: string; more: string } | null {
  const [first, ...others] = backups;
  if (first === undefined) return null;
  return { first, more: others.length > 0 ? ` and ${others.length} more` : '' };
}

const counted = (count: number, one: string): string => `${count} ${one}${count === 1 ? '' : 's'}`;

export function backupLine(item: BackupItem): string {
  if (!item.allowed) return item.reason;
  if (item.commits_ahead === 0 && item.uncommitted === 0) return 'Up to date with the last push';
  const start = item.never_pushed ? 'First push: ' : '';
  const pending = item.uncommitted > 0 ? ` (${item.uncommitted} not committed yet)` : '';
  return `${start}${counted(item.commits_ahead, 'commit')}, ${counted(item.files_changed, 'file')}${pending}`;
}

export function lastPushText(time: string | null | undefined, locale?: string): string {
  if (!time) return 'never';
  const date = new Date(time);
  if (Number.isNaN(date.getTime())) return time;
  return date.toLocaleString(locale, { dateStyle: 'medium', timeStyle: 'short' });
}

export function pushToast(result: BackupResult): { text: string; tone: 'ok' | 'bad' } {
  const pushed = result.pushed.length;
  const failed = result.failed.length;
  if (failed > 0) return { text: `Pushed ${pushed}; ${failed} failed.`, tone: 'bad' };
  return { text: `Pushed ${pushed} ${pushed === 1 ? 'project' : 'projects'} to GitHub.`, tone: 'ok' };
}

/** Whole seconds left until the time, never below 0. */
export function secondsLeft(expiresAt: string, now: number): number {
  const end = new Date(expiresAt).getTime();
  if (Number.isNaN(end)) return 0;
  return Math.max(0, Math.round((end - now) / 1000));
}

export const countdownText = (seconds: number): string => formatElapsed(seconds * 1000);
