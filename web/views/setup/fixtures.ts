// Engine answers for the tests of the setup views.
import type { BackupItem, Connection } from '../../engine/types';

export const connection = (over: Partial<Connection> = {}): Connection => ({
  client: 'claude_code',
  label: 'Claude Code',
  registered: true,
  script_exists: true,
  automatic_capture: true,
  hooks: true,
  detected: true,
  access: 'write',
  ...over,
});

export const backupItem = (over: Partial<BackupItem> = {}): BackupItem => ({
  project: 'alpha',
  allowed: true,
  reason: '',
  commits_ahead: 0,
  uncommitted: 0,
  files_changed: 0,
  never_pushed: false,
  last_push: '2026-03-01T10:00:00Z',
  ...over,
});
