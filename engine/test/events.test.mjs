import test from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startTestEngine } from './helpers.mjs';

const script = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'quillanthorpe.mjs');
const settle = () => new Promise((resolve) => setTimeout(resolve, 30));

test('the stream opens with hello and beats at the announced period', async () => {
  const t = await startTestEngine({ heartbeatMs: 60 });
  const s = t.stream();
  try {
    await s.ready;
    const hello = await s.next((e) => e.name === 'hello');
    assert.deepEqual(hello.data, { heartbeat_ms: 60 });
    assert.equal(s.events[0].name, 'hello');
    await s.next((e) => e.name === 'heartbeat' && s.events.filter((x) => x.name === 'heartbeat').length >= 3);
    const beats = s.events.filter((e) => e.name === 'heartbeat').map((e) => e.at);
    const gap = (beats[2] - beats[0]) / 2;
    assert.ok(gap > 40 && gap < 1000, `heartbeat gap ${gap} ms`);
  } finally {
    s.close();
    await t.close();
  }
});

test('a recorded action reaches every listener; REST reads show as client rest; closed streams are dropped', async () => {
  const t = await startTestEngine();
  const one = t.stream();
  const two = t.stream();
  try {
    await Promise.all([one.ready, two.ready]);
    await Promise.all([one.next((e) => e.name === 'hello'), two.next((e) => e.name === 'hello')]);
    const slug = (await t.request('POST', '/v1/projects', { body: { title: 'Live' } })).json.slug;
    const run = await promisify(execFile)(process.execPath, [script, 'record', '--action', 'write', '--agent', 'claude_code', '--client', 'claude_code', '--project', slug, '--file', 'PLAN', '--tool', 'Edit', '--port', String(t.engine.port)], { env: { ...process.env, QUILLANTHORPE_ROOT: t.root }, encoding: 'utf8' });
    assert.equal(run.stdout, 'recorded\n');
    for (const s of [one, two]) {
      const event = await s.next((e) => e.name === 'activity' && e.data.agent === 'claude_code');
      assert.deepEqual({ ...event.data, pid: typeof event.data.pid, ts: typeof event.data.ts }, {
        pid: 'number', ts: 'string', tool: 'Edit', file_id: 'PLAN', agent: 'claude_code', project: slug, action: 'write', client: 'claude_code',
      });
    }
    const created = one.events.find((e) => e.name === 'activity' && e.data.tool === 'init_project');
    assert.equal(created.data.client, 'rest');
    const timeline = (await t.request('GET', `/v1/projects/${slug}/timeline?limit=1`)).json.entries[0];
    assert.deepEqual([timeline.agent, timeline.event, timeline.id], ['claude_code', 'edit', 'PLAN']);

    one.close();
    await settle();
    assert.equal(t.engine.ctx.hub.size, 1);
    await t.request('GET', `/v1/projects/${slug}/files/PLAN`);
    const read = await two.next((e) => e.name === 'activity' && e.data.action === 'read');
    assert.deepEqual([read.data.client, read.data.agent, read.data.file_id], ['rest', 'you', 'PLAN']);
  } finally {
    one.close();
    two.close();
    await t.close();
  }
});

test('a capture pause silences the hooks of AI clients, never the writes made through the API', async () => {
  const t = await startTestEngine();
  const s = t.stream();
  try {
    await s.ready;
    const slug = (await t.request('POST', '/v1/projects', { body: { title: 'Quiet' } })).json.slug;
    fs.writeFileSync(path.join(t.root, '.quillanthorpe', 'capture_paused.json'), '{"until":null}\n');
    const recorded = await t.request('POST', '/v1/record', { body: { action: 'session', tool: 'session_start', agent: 'codex', client: 'codex', project: slug } });
    assert.deepEqual(recorded.json, { recorded: false });
    const hookWrite = await t.request('POST', '/v1/record', { body: { action: 'write', tool: 'Edit', agent: 'codex', client: 'codex', project: slug, file_id: 'PLAN' } });
    assert.deepEqual(hookWrite.json, { recorded: false });
    // The interface's own work while paused: a new project and a saved file.
    const second = (await t.request('POST', '/v1/projects', { body: { title: 'Made while paused' } })).json.slug;
    assert.equal((await t.request('POST', `/v1/projects/${slug}/files`, { body: { path: 'notes/n.md', content: 'Hello.\n' } })).status, 200);
    await s.next((e) => e.name === 'activity' && e.data.tool === 'write_file');
    await t.request('POST', '/v1/capture', { body: { paused: false } });
    await t.request('POST', '/v1/record', { body: { action: 'read', tool: 'marker', agent: 'codex', client: 'codex', project: slug } });
    await s.next((e) => e.name === 'activity' && e.data.tool === 'marker');
    const seen = s.events.filter((e) => e.name === 'activity').map((e) => [e.data.tool, e.data.project, e.data.client]);
    assert.deepEqual(seen, [['init_project', slug, 'rest'], ['init_project', second, 'rest'], ['write_file', slug, 'rest'], ['marker', slug, 'codex']]);
    const timeline = (await t.request('GET', `/v1/projects/${slug}/timeline`)).json.entries;
    assert.ok(!timeline.some((e) => e.agent === 'codex'), 'no hook report reached the timeline');
    const bad = await t.request('POST', '/v1/record', { body: { action: 'dance', agent: 'codex' } });
    assert.equal(bad.status, 400);
  } finally {
    s.close();
    await t.close();
  }
});

test('record --stdin takes the action, project and file from an AI client hook payload', async () => {
  const t = await startTestEngine();
  const s = t.stream();
  try {
    await s.ready;
    const slug = (await t.request('POST', '/v1/projects', { body: { title: 'Hooked' } })).json.slug;
    const file = path.join(t.root, 'projects', slug, 'PLAN.md');
    const payload = { hook_event_name: 'PostToolUse', tool_name: 'Edit', tool_input: { file_path: file }, cwd: path.join(t.root, 'projects', slug) };
    const child = execFile(process.execPath, [script, 'record', '--stdin', '--agent', 'claude_code', '--client', 'claude_code', '--port', String(t.engine.port)], { env: { ...process.env, QUILLANTHORPE_ROOT: t.root } });
    child.stdin.end(JSON.stringify(payload));
    await new Promise((resolve) => child.once('exit', resolve));
    const event = await s.next((e) => e.name === 'activity' && e.data.agent === 'claude_code');
    assert.deepEqual([event.data.action, event.data.tool, event.data.project, event.data.file_id], ['write', 'Edit', slug, 'PLAN']);
  } finally {
    s.close();
    await t.close();
  }
});
