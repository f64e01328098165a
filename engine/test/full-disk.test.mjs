// A full disk for real: the scenario runs in a private mount namespace on a
// small tmpfs of its own, which this file mounts by running itself again
// under unshare.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { execFile, execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { startTestEngine, tempDir } from './helpers.mjs';

const inside = process.env.QT_FULL_DISK_DIR;
const self = fileURLToPath(import.meta.url);

/** Fills the drive of the folder to the last byte; returns the filler file. */
function fill(dir) {
  const filler = path.join(dir, 'filler');
  const fd = fs.openSync(filler, 'w');
  for (const size of [1 << 20, 1 << 12, 1]) {
    const chunk = Buffer.alloc(size, 120);
    try {
      for (;;) fs.writeSync(fd, chunk);
    } catch (error) {
      if (error.code !== 'ENOSPC') throw error;
    }
  }
  fs.closeSync(fd);
  return filler;
}

const list = (dir) => execFileSync('find', [dir, '-path', `${dir}/.git`, '-prune', '-o', '-type', 'f', '-print'], { encoding: 'utf8' }).split('\n').filter(Boolean).sort();

if (inside) {
  test('on a full disk a write is refused whole, leaves no temporary file, and health says the disk is full', async () => {
    const t = await startTestEngine({ root: path.join(inside, 'root') });
    try {
      const slug = (await t.request('POST', '/v1/projects', { body: { title: 'Tight', plan: '## One\n- a' } })).json.slug;
      const dir = path.join(t.root, 'projects', slug);
      const space = () => t.request('GET', '/v1/health').then((a) => a.json.checks.find((c) => c.name === 'root free_space'));
      assert.equal((await space()).ok, true);
      const plan = (await t.request('GET', `/v1/projects/${slug}/files/PLAN?part=full`)).json;
      const before = list(dir).map((file) => [file, fs.readFileSync(file, 'utf8')]);

      const filler = fill(inside);
      const full = await space();
      assert.equal(full.ok, false);
      assert.match(full.detail, /full/);
      const big = 'x'.repeat(64 * 1024);
      for (const body of [{ path: 'notes/new.md', content: big }, { path: plan.path, content: `${plan.content}\n${big}`, base_version: plan.version }]) {
        const answer = await t.request('POST', `/v1/projects/${slug}/files`, { body });
        assert.deepEqual([answer.status, answer.json.error], [507, 'disk_full'], body.path);
        assert.deepEqual(list(dir).map((file) => [file, fs.readFileSync(file, 'utf8')]), before, body.path);
      }

      const created = await t.request('POST', '/v1/projects', { body: { title: 'No room', plan: '## One\n- a' } });
      assert.deepEqual([created.status, created.json.error], [507, 'disk_full']);
      assert.ok(!fs.existsSync(path.join(t.root, 'projects', 'no_room')), 'no half-made project is left');

      fs.rmSync(filler);
      const saved = await t.request('POST', `/v1/projects/${slug}/files`, { body: { path: plan.path, content: `${plan.content}\nRoom again.\n`, base_version: plan.version } });
      assert.equal(saved.status, 200, saved.text);
      const tracked = execFileSync('git', ['ls-files'], { cwd: dir, encoding: 'utf8' });
      assert.doesNotMatch(tracked, /\.tmp/);
      assert.equal(execFileSync('git', ['status', '--porcelain', '--ignored'], { cwd: dir, encoding: 'utf8' }), '');
    } finally {
      await t.close();
    }
  });

  test('a recovery that a full disk keeps from its commit is owed: no agent commit lands before it', async () => {
    const root = path.join(inside, 'owed');
    const first = await startTestEngine({ root });
    const slug = (await first.request('POST', '/v1/projects', { body: { title: 'Owed' } })).json.slug;
    await first.close();
    const dir = path.join(root, 'projects', slug);
    fs.appendFileSync(path.join(dir, 'PLAN.md'), '\nAn edit made while the engine was not running.\n');

    const filler = fill(inside);
    const t = await startTestEngine({ root });
    try {
      await t.engine.ctx.recovered;
      const save = () => t.request('POST', `/v1/projects/${slug}/files`, { body: { path: 'notes/mine.md', content: 'Mine.\n' }, headers: { 'x-quillanthorpe-agent': 'codex' } });
      const refused = await save();
      assert.deepEqual([refused.status, refused.json.error], [507, 'disk_full']);
      fs.rmSync(filler);
      const saved = await save();
      assert.equal(saved.status, 200, saved.text);
      const commit = (rev) => execFileSync('git', ['show', '--name-only', '--format=%an|%s', rev], { cwd: dir, encoding: 'utf8' }).split('\n').filter(Boolean);
      const [agent, recovery] = [commit('HEAD'), commit('HEAD~1')];
      assert.equal(agent[0], 'codex|codex edited notes/mine');
      assert.ok(!agent.includes('PLAN.md'), 'the agent commit holds only its own change');
      assert.equal(recovery[0], 'quillanthorpe|Recover changes left uncommitted when the engine stopped');
      assert.ok(recovery.includes('PLAN.md'));
    } finally {
      await t.close();
    }
  });
} else {
  test('full disk (in a mount namespace of its own)', async () => {
    const dir = tempDir('qt-full-');
    const script = `mount -t tmpfs -o size=24m tmpfs "$QT_FULL_DISK_DIR" && exec "${process.execPath}" "${self}"`;
    const env = { ...process.env, QT_FULL_DISK_DIR: dir };
    delete env.NODE_TEST_CONTEXT; // the scenario reports on its own
    const result = await new Promise((resolve) => {
      execFile('unshare', ['-rm', 'sh', '-c', script], { env, encoding: 'utf8' }, (error, stdout, stderr) => {
        resolve({ code: error ? error.code : 0, output: `${stdout}${stderr}` });
      });
    });
    assert.equal(result.code, 0, result.output);
    assert.match(result.output, /# pass 2\n# fail 0/);
  });
}
