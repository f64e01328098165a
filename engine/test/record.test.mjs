import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fromHookPayload } from '../lib/record.mjs';
import { tempDir } from './helpers.mjs';

test('hook payloads name the action, the project and the file id', () => {
  const root = tempDir();
  const project = path.join(root, 'projects', 'demo');
  fs.mkdirSync(path.join(project, 'tasks'), { recursive: true });
  fs.writeFileSync(path.join(project, 'tasks', 'first.md'), '---\nid: T-001\n---\n');
  const cases = [
    [{ hook_event_name: 'SessionStart', cwd: project }, { action: 'session', tool: 'session_start', project: 'demo' }],
    [{ hook_event_name: 'Stop', cwd: '/elsewhere' }, { action: 'session', tool: 'session_end' }],
    [{ hook_event_name: 'PostToolUse', tool_name: 'Write', tool_input: { file_path: path.join(project, 'tasks', 'first.md') } }, { action: 'write', tool: 'Write', project: 'demo', file: 'T-001' }],
    [{ hook_event_name: 'PostToolUse', tool_name: 'Read', tool_input: { file_path: path.join(project, 'notes', 'gone.md') } }, { action: 'read', tool: 'Read', project: 'demo', file: 'notes/gone' }],
    [{ hook_event_name: 'PostToolUse', tool_name: 'Edit', tool_input: { file_path: path.join(root, 'projects', '..', 'x.md') } }, { action: 'write', tool: 'Edit' }],
    [{ hook_event_name: 'PostToolUse', tool_name: 'Bash' }, { tool: 'Bash' }],
    [null, {}],
  ];
  for (const [payload, want] of cases) assert.deepEqual(fromHookPayload(payload, root), want, JSON.stringify(payload));
});
