import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startTestEngine } from './helpers.mjs';

test('task moves: version checks, reasons, start and finish ticking the plan', async () => {
  const t = await startTestEngine();
  try {
    const slug = (await t.request('POST', '/v1/projects', { body: { title: 'Tasks', plan: '## One\n- Write it\n- Ship it' } })).json.slug;
    const task = (id) => t.request('GET', `/v1/projects/${slug}/files/${id}?part=full`).then((a) => a.json);
    const url = (id, tail = '') => `/v1/projects/${slug}/tasks/${id}${tail}`;
    const before = await task('T-001');

    const cases = [
      ['stale version', 'PATCH', url('T-001'), { base_version: 'old', status: 'active' }, 409, 'conflict'],
      ['unknown status', 'PATCH', url('T-001'), { base_version: before.version, status: 'doing' }, 400, 'bad_request'],
      ['blocked without a reason', 'PATCH', url('T-001'), { base_version: before.version, status: 'blocked' }, 400, 'bad_request'],
      ['not a task', 'POST', url('PLAN', '/start'), {}, 404, 'not_found'],
      ['finish without how', 'POST', url('T-001', '/finish'), { why: 'x' }, 400, 'bad_request'],
    ];
    for (const [name, method, target, body, status, code] of cases) {
      const answer = await t.request(method, target, { body });
      assert.equal(answer.status, status, name);
      assert.equal(answer.json.error, code, name);
    }
    const conflict = await t.request('PATCH', url('T-001'), { body: { base_version: 'old', status: 'active' } });
    assert.equal(conflict.json.current_version, before.version);
    assert.equal(conflict.json.current_text, before.content);
    assert.equal((await task('T-001')).version, before.version);

    const blocked = await t.request('PATCH', url('T-001'), { body: { base_version: before.version, status: 'blocked', reason: 'Waiting for the account' } });
    assert.equal(blocked.status, 200);
    assert.equal((await task('T-001')).status, 'blocked');
    assert.equal((await t.request('POST', url('T-002', '/start'), { body: {} })).status, 200);
    assert.equal((await task('T-002')).status, 'active');
    const finished = await t.request('POST', url('T-002', '/finish'), { body: { how_built: 'By hand', why: 'It was small' }, headers: { 'x-quillanthorpe-agent': 'codex' } });
    assert.equal(finished.status, 200);
    assert.equal((await task('T-002')).status, 'done');
    assert.match(fs.readFileSync(path.join(t.root, 'projects', slug, 'PLAN.md'), 'utf8'), /- \[x\] Ship it/);
    const { entries } = (await t.request('GET', `/v1/projects/${slug}/timeline?limit=4`)).json;
    assert.deepEqual(entries.map((e) => [e.event, e.id, e.agent]), [['checked', 'PLAN', 'codex'], ['done', 'T-002', 'codex'], ['started', 'T-002', 'you'], ['blocked', 'T-001', 'you']]);
    assert.equal(entries[1].how, 'By hand');
    assert.equal(entries[1].why, 'It was small');
    assert.equal(entries[3].why, 'Waiting for the account');
    const project = (await t.request('GET', '/v1/projects')).json.projects[0];
    assert.deepEqual(project.plan, { done: 1, total: 2, pct: 50 });
    const status = (await t.request('GET', `/v1/projects/${slug}/files/STATUS?part=full`)).json.content;
    assert.match(status, /T-001 Write it: Waiting for the account/);
  } finally {
    await t.close();
  }
});
