import test from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { startTestEngine, tempDir } from './helpers.mjs';

test('backup: the plan with counts from git, a push to a local bare repository, private projects kept back', async () => {
  const t = await startTestEngine();
  try {
    const remotes = tempDir('qt-remotes-');
    const slug = (await t.request('POST', '/v1/projects', { body: { title: 'Pushed', plan: '## One\n- Write it' } })).json.slug;
    const secret = (await t.request('POST', '/v1/projects', { body: { title: 'Secret' } })).json.slug;
    const projectFile = path.join(t.root, 'projects', secret, 'PROJECT.md');
    fs.writeFileSync(projectFile, fs.readFileSync(projectFile, 'utf8').replace('private: false', 'private: true'));
    const unset = (await t.request('GET', '/v1/backup/plan')).json;
    assert.equal(unset.remote_base, '');
    assert.ok(unset.items.every((item) => !item.allowed));

    fs.writeFileSync(path.join(t.root, 'config.toml'), `remote_base = ${JSON.stringify(remotes)}\n`);
    execFileSync('git', ['init', '-q', '--bare', path.join(remotes, slug)]);
    const plan = (await t.request('GET', '/v1/backup/plan')).json;
    assert.equal(plan.remote_base, remotes);
    const [pushed, kept] = plan.items;
    assert.deepEqual({ ...pushed, files_changed: pushed.files_changed > 0 }, {
      project: slug, allowed: true, reason: '', commits_ahead: 1, uncommitted: 0, files_changed: true, never_pushed: true, last_push: '',
    });
    assert.equal(kept.allowed, false);
    assert.equal(kept.uncommitted, 1);

    assert.equal((await t.request('POST', '/v1/backup', { body: { projects: [slug] } })).status, 400);
    const result = (await t.request('POST', '/v1/backup', { body: { projects: [slug, secret], confirm: true } })).json;
    assert.deepEqual(result.pushed, [{ project: slug, remote: `${remotes}/${slug}` }]);
    assert.deepEqual(result.failed.map((f) => f.project), [secret]);
    const head = execFileSync('git', ['rev-parse', 'HEAD'], { cwd: path.join(t.root, 'projects', slug), encoding: 'utf8' });
    assert.equal(execFileSync('git', ['rev-parse', 'main'], { cwd: path.join(remotes, slug), encoding: 'utf8' }), head);

    const after = (await t.request('GET', '/v1/backup/plan')).json.items[0];
    assert.deepEqual([after.commits_ahead, after.files_changed, after.never_pushed, typeof after.last_push], [0, 0, false, 'string']);
    assert.ok(after.last_push);
    await t.request('POST', `/v1/projects/${slug}/tasks/T-001/start`, { body: {} });
    assert.equal((await t.request('GET', '/v1/backup/plan')).json.items[0].commits_ahead, 1);
  } finally {
    await t.close();
  }
});
