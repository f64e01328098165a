import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import net from 'node:net';
import { execFile } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { fromHookPayload } from '../lib/record-client.mjs';
import { startTestEngine, tempDir } from './helpers.mjs';

const script = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'quillanthorpe.mjs');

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

test('record fails with one plain line and a non-zero exit for a missing project, a stopped engine and a root without a token', async () => {
  const t = await startTestEngine();
  const closed = await new Promise((resolve) => {
    const server = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
  const run = (port, root) => new Promise((resolve) => {
    const args = [script, 'record', '--action', 'write', '--agent', 'codex', '--project', 'nope', '--port', String(port)];
    execFile(process.execPath, args, { env: { ...process.env, QUILLANTHORPE_ROOT: root }, encoding: 'utf8' }, (error, stdout, stderr) => {
      resolve({ status: error ? error.code : 0, stdout, stderr });
    });
  });
  try {
    const cases = [
      ['no such project', t.engine.port, t.root, /^Could not record: There is no project nope\.\n$/],
      ['no engine', closed, t.root, /^Could not record: the Quillanthorpe engine is not running on 127\.0\.0\.1:\d+\.\n$/],
      ['no token', t.engine.port, tempDir(), /^Could not record: there is no engine token in .*; run init or start the engine first\.\n$/],
    ];
    for (const [name, port, root, message] of cases) {
      const result = await run(port, root);
      assert.equal(result.status, 1, name);
      assert.match(result.stderr, message, name);
      assert.equal(result.stdout, '', name);
    }
  } finally {
    await t.close();
  }
});
