import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { execFileSync, spawn } from 'node:child_process';
import { startTestEngine } from './helpers.mjs';

const gitIn = (dir, ...args) => execFileSync('git', args, { cwd: dir, encoding: 'utf8' });
const lockOf = (dir) => path.join(dir, '.git', 'index.lock');
/** A lock as a Git that was killed a minute ago leaves it. */
function leaveStaleLock(dir) {
  fs.writeFileSync(lockOf(dir), '');
  const then = new Date(Date.now() - 60000);
  fs.utimesSync(lockOf(dir), then, then);
}
/** Every file below the folder, .git aside. */
function allFiles(dir, prefix = '') {
  return fs.readdirSync(path.join(dir, prefix), { withFileTypes: true }).flatMap((entry) => {
    const relative = path.join(prefix, entry.name);
    if (entry.isDirectory()) return entry.name === '.git' ? [] : allFiles(dir, relative);
    return [relative];
  });
}
const snapshot = (dir) => Object.fromEntries(allFiles(dir).sort().map((file) => [file, fs.readFileSync(path.join(dir, file), 'utf8')]));

test('a write that cannot be committed leaves every file as it was, and its retry lands', async () => {
  const t = await startTestEngine();
  try {
    const slug = (await t.request('POST', '/v1/projects', { body: { title: 'Locked' } })).json.slug;
    const dir = path.join(t.root, 'projects', slug);
    const plan = (await t.request('GET', `/v1/projects/${slug}/files/PLAN?part=full`)).json;
    const before = snapshot(dir);
    const head = gitIn(dir, 'rev-parse', 'HEAD');
    const held = fs.openSync(lockOf(dir), 'w'); // a program at work on the history right now
    const save = () => t.request('POST', `/v1/projects/${slug}/files`, { body: { path: plan.path, content: plan.content.replace('# Plan', '# Plan\n\nMore.'), base_version: plan.version } });
    const refused = await save();
    assert.deepEqual([refused.status, refused.json.error], [503, 'history_locked']);
    fs.closeSync(held);
    fs.rmSync(lockOf(dir));
    assert.deepEqual(snapshot(dir), before, 'the file, the engine files and the timeline are as they were');
    assert.equal(gitIn(dir, 'rev-parse', 'HEAD'), head);

    const retried = await save();
    assert.equal(retried.status, 200, retried.text);
    assert.match(gitIn(dir, 'log', '-1', '--format=%an %s'), /^you you edited PLAN/);
    assert.equal(gitIn(dir, 'status', '--porcelain'), '');
  } finally {
    await t.close();
  }
});

test('a lock left by a Git that is gone: the doctor reports it and its fix removes it, and a write clears it by itself', async () => {
  const t = await startTestEngine();
  try {
    const slug = (await t.request('POST', '/v1/projects', { body: { title: 'Stale' } })).json.slug;
    const dir = path.join(t.root, 'projects', slug);
    leaveStaleLock(dir);
    const check = (await t.request('GET', '/v1/doctor')).json.checks.find((c) => c.name === `git ${slug}`);
    assert.equal(check.ok, false);
    assert.match(check.detail, /lock/);
    assert.deepEqual((await t.request('POST', '/v1/doctor/fix')).json.fixed, [`Removed a stale Git lock from ${slug}`]);
    assert.ok(!fs.existsSync(lockOf(dir)));

    leaveStaleLock(dir);
    const saved = await t.request('POST', `/v1/projects/${slug}/files`, { body: { path: 'notes/n.md', content: 'Note.\n' } });
    assert.equal(saved.status, 200, saved.text);
    assert.ok(!fs.existsSync(lockOf(dir)));
  } finally {
    await t.close();
  }
});

test('at start, a change cut off by a stop is committed as the engine own recovery, without its temporary files', async () => {
  const first = await startTestEngine();
  const slug = (await first.request('POST', '/v1/projects', { body: { title: 'Cut off' } })).json.slug;
  await first.close();
  const dir = path.join(first.root, 'projects', slug);
  fs.appendFileSync(path.join(dir, 'PLAN.md'), '\nHalf of a change.\n');
  fs.writeFileSync(path.join(dir, '.PLAN.md.0123456789ab.tmp'), 'partial');
  fs.writeFileSync(path.join(dir, '.engine', '.x.md.ba9876543210.old.tmp'), 'kept old');
  leaveStaleLock(dir);

  const t = await startTestEngine({ root: first.root });
  try {
    await t.engine.ctx.recovered;
    assert.equal(gitIn(dir, 'log', '-1', '--format=%an|%s'), 'quillanthorpe|Recover changes left uncommitted when the engine stopped\n');
    assert.deepEqual(gitIn(dir, 'show', '--name-only', '--format=', 'HEAD').split('\n').filter(Boolean), ['INDEX.md', 'PLAN.md', 'STATUS.md', 'TIMELINE.md']);
    const index = (await t.request('GET', '/v1/doctor')).json.checks.find((check) => check.name === `index ${slug}`);
    assert.equal(index.ok, true, 'the engine files follow the recovered plan');
    assert.ok(!allFiles(dir).some((file) => file.endsWith('.tmp')));
    assert.ok(!fs.existsSync(lockOf(dir)));

    const saved = await t.request('POST', `/v1/projects/${slug}/files`, { body: { path: 'notes/mine.md', content: 'Mine.\n' }, headers: { 'x-quillanthorpe-agent': 'codex' } });
    assert.equal(saved.status, 200);
    const files = gitIn(dir, 'show', '--name-only', '--format=%an', 'HEAD').split('\n').filter(Boolean);
    assert.equal(files[0], 'codex');
    assert.ok(!files.includes('PLAN.md'), 'the next agent commit holds only its own change');
  } finally {
    await t.close();
  }
});

/**
 * The engine in a process of its own that kills itself when a change reaches
 * the step named "<step> <detail>" (such as "write PLAN.md" or "committed").
 */
function engineStoppingAt(root, step) {
  const server = new URL('../server.mjs', import.meta.url).pathname;
  const code = `
    import { startEngine } from ${JSON.stringify(server)};
    const reached = async (...at) => { if (at.join(' ') === process.env.QT_STOP_AT) process.kill(process.pid, 'SIGKILL'); };
    const engine = await startEngine({ root: process.env.QT_ROOT, port: 0, webDir: process.env.QT_ROOT, log: () => {}, reached });
    process.stdout.write(engine.port + '\\n');
  `;
  const child = spawn(process.execPath, ['--input-type=module', '-e', code], { env: { ...process.env, QT_ROOT: root, QT_STOP_AT: step }, stdio: ['ignore', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => child.once('exit', (status, signal) => resolve(signal ?? status)));
  const port = new Promise((resolve) => child.stdout.once('data', (chunk) => resolve(Number(String(chunk).trim()))));
  return { port, exited };
}

function post(port, token, pathname, body) {
  return new Promise((resolve) => {
    const text = JSON.stringify(body);
    const req = http.request({ host: '127.0.0.1', port, path: pathname, method: 'POST', headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json', 'content-length': Buffer.byteLength(text) } }, (res) => {
      res.resume();
      res.on('end', () => resolve(res.statusCode));
    });
    req.on('error', () => resolve('cut off'));
    req.end(text);
  });
}

test('a change cut off by a kill is put back whole when its commit had not landed, and stands when it had', async () => {
  const cases = [
    // Finishing a task ticks the plan first, then writes the task.
    ['write tasks/T-001.md', 'put back'],
    ['append', 'put back'],
    ['commit', 'put back'],
    ['committed', 'stands'],
  ];
  for (const [step, outcome] of cases) {
    const first = await startTestEngine();
    const slug = (await first.request('POST', '/v1/projects', { body: { title: 'Cut', plan: '## One\n- Write it\n- Ship it' } })).json.slug;
    await first.close();
    const dir = path.join(first.root, 'projects', slug);
    const before = { files: snapshot(dir), head: gitIn(dir, 'rev-parse', 'HEAD') };

    const cut = engineStoppingAt(first.root, step);
    assert.equal(await post(await cut.port, first.token, `/v1/projects/${slug}/tasks/T-001/finish`, { how_built: 'By hand' }), 'cut off', step);
    assert.equal(await cut.exited, 'SIGKILL', step);

    const t = await startTestEngine({ root: first.root });
    try {
      await t.engine.ctx.recovered;
      const task = (await t.request('GET', `/v1/projects/${slug}/files/T-001`)).json;
      const plan = (await t.request('GET', `/v1/projects/${slug}/files/PLAN`)).json;
      if (outcome === 'put back') {
        assert.deepEqual(snapshot(dir), before.files, `${step}: every file as it was`);
        assert.equal(gitIn(dir, 'rev-parse', 'HEAD'), before.head, `${step}: no recovery commit`);
        assert.deepEqual([task.status, plan.checklist.done], ['planned', 0], step);
      } else {
        assert.equal(gitIn(dir, 'log', '-1', '--format=%an|%s'), 'you|you finished T-001\n', step);
        assert.deepEqual([task.status, plan.checklist.done], ['done', 1], step);
      }
      assert.equal(gitIn(dir, 'status', '--porcelain', '--ignored'), '', `${step}: nothing left over`);
    } finally {
      await t.close();
    }
  }
});

test('a lock that a living Git holds stays, however old: a write waits its turn, and the user commit lands as the user made it', async () => {
  const t = await startTestEngine();
  let user;
  try {
    const slug = (await t.request('POST', '/v1/projects', { body: { title: 'Shared' } })).json.slug;
    const dir = path.join(t.root, 'projects', slug);
    fs.appendFileSync(path.join(dir, 'PLAN.md'), '\nMy own edit.\n');
    // The user's `git commit -a`, with its editor open until told to close.
    const editor = path.join(t.base, 'editor.sh');
    fs.writeFileSync(editor, '#!/bin/sh\necho "My own commit" > "$1"\necho ready\nread line\n', { mode: 0o755 });
    user = spawn('git', ['-c', 'user.name=Me', '-c', 'user.email=me@example.invalid', 'commit', '-a', '-q'], { cwd: dir, env: { ...process.env, GIT_EDITOR: editor }, stdio: ['pipe', 'pipe', 'inherit'] });
    const finished = new Promise((resolve) => user.once('exit', resolve));
    await new Promise((resolve) => user.stdout.once('data', resolve));
    const then = new Date(Date.now() - 60000);
    fs.utimesSync(lockOf(dir), then, then);

    const save = () => t.request('POST', `/v1/projects/${slug}/files`, { body: { path: 'notes/agent.md', content: 'Agent note.\n' }, headers: { 'x-quillanthorpe-agent': 'codex' } });
    const refused = await save();
    assert.deepEqual([refused.status, refused.json.error], [503, 'history_locked']);
    assert.ok(fs.existsSync(lockOf(dir)), 'the lock is still there');
    const check = (await t.request('GET', '/v1/doctor')).json.checks.find((c) => c.name === `git ${slug}`);
    assert.equal(check.ok, true, 'a Git at work is not a stale lock');

    user.stdin.end('\n');
    assert.equal(await finished, 0, 'the user commit succeeded');
    assert.equal(gitIn(dir, 'log', '-1', '--format=%an|%s'), 'Me|My own commit\n');
    assert.deepEqual(gitIn(dir, 'show', '--name-only', '--format=', 'HEAD').split('\n').filter(Boolean), ['PLAN.md']);
    const saved = await save();
    assert.equal(saved.status, 200, saved.text);
    assert.ok(!gitIn(dir, 'show', '--name-only', '--format=', 'HEAD').includes('PLAN.md'));
  } finally {
    user?.stdin.end();
    await t.close();
  }
});
