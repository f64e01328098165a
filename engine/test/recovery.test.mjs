import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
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
    fs.writeFileSync(lockOf(dir), ''); // a Git at work right now
    const save = () => t.request('POST', `/v1/projects/${slug}/files`, { body: { path: plan.path, content: plan.content.replace('# Plan', '# Plan\n\nMore.'), base_version: plan.version } });
    const refused = await save();
    assert.deepEqual([refused.status, refused.json.error], [503, 'history_locked']);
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
