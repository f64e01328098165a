import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { startTestEngine } from './helpers.mjs';

const PLAN = '## Phase 1: Get going\n- Write down what done looks like\n- First working version\n\n## Phase 2: Finish\n- Polish and test\n- Ship it';

async function withProject(run) {
  const t = await startTestEngine();
  try {
    const created = await t.request('POST', '/v1/projects', { body: { title: 'Board pack for March', goal: 'A ten page board pack.', plan: PLAN } });
    assert.equal(created.status, 201);
    await run(t, created.json.slug);
  } finally {
    await t.close();
  }
}

test('projects: create, list with plan progress, a taken name and bad bodies', async () => {
  await withProject(async (t, slug) => {
    assert.equal(slug, 'board_pack_for_march');
    const list = await t.request('GET', '/v1/projects');
    const [project] = list.json.projects;
    assert.deepEqual({ ...project, updated: typeof project.updated }, {
      slug, title: 'Board pack for March', status: 'active', summary: 'A ten page board pack.', updated: 'string', files: project.files,
      plan: { done: 0, total: 4, pct: 0 },
    });
    const cases = [
      [{ title: 'Board pack for March' }, 409, 'exists'],
      [{ title: '   ' }, 400, 'bad_request'],
      [{ title: 42 }, 400, 'bad_request'],
    ];
    for (const [body, status, code] of cases) {
      const answer = await t.request('POST', '/v1/projects', { body });
      assert.equal(answer.status, status, JSON.stringify(body));
      assert.equal(answer.json.error, code);
    }
    const log = execFileSync('git', ['log', '--format=%an %s'], { cwd: path.join(t.root, 'projects', slug), encoding: 'utf8' });
    assert.match(log, /^you Create the project Board pack for March/m);
  });
});

test('index: filters by type and status and pages 201 entries in two requests', async () => {
  await withProject(async (t, slug) => {
    const tasks = await t.request('GET', `/v1/projects/${slug}/index?type=task&detail=1&limit=200`);
    assert.deepEqual(tasks.json.files.map((f) => [f.id, f.status]), [['T-001', 'planned'], ['T-002', 'planned'], ['T-003', 'planned'], ['T-004', 'planned']]);
    assert.equal(tasks.json.next_cursor, null);
    for (const key of ['id', 'type', 'status', 'title', 'summary', 'tokens', 'updated', 'links', 'version']) assert.ok(key in tasks.json.files[0], key);
    const none = await t.request('GET', `/v1/projects/${slug}/index?type=task&status=done`);
    assert.deepEqual(none.json.files, []);

    const dir = path.join(t.root, 'projects', slug, 'notes');
    fs.mkdirSync(dir, { recursive: true });
    const existing = (await t.request('GET', `/v1/projects/${slug}/index`)).json.files.length;
    for (let i = existing; i < 201; i += 1) fs.writeFileSync(path.join(dir, `n${String(i).padStart(3, '0')}.md`), `---\nid: N-${i}\ntype: note\ntitle: Note ${i}\n---\nbody\n`);
    await t.engine.ctx.store.caughtUp(slug);
    const first = await t.request('GET', `/v1/projects/${slug}/index?detail=1&limit=200`);
    assert.equal(first.json.files.length, 200);
    assert.ok(first.json.next_cursor);
    const second = await t.request('GET', `/v1/projects/${slug}/index?detail=1&limit=200&cursor=${encodeURIComponent(first.json.next_cursor)}`);
    assert.equal(second.json.files.length, 1);
    assert.equal(second.json.next_cursor, null);
    const ids = new Set([...first.json.files, ...second.json.files].map((f) => f.id));
    assert.equal(ids.size, 201);
    assert.equal((await t.request('GET', `/v1/projects/${slug}/index?cursor=garbage`)).status, 400);
  });
});

test('read: summary and full parts, the data wrapper on engine files, checklist and staleness', async () => {
  await withProject(async (t, slug) => {
    const summary = await t.request('GET', `/v1/projects/${slug}/files/PLAN`);
    assert.equal(summary.status, 200);
    assert.equal(summary.json.content, undefined);
    assert.deepEqual(summary.json.checklist, { done: 0, total: 4 });
    for (const key of ['title', 'type', 'status', 'summary', 'tokens', 'updated', 'author', 'version', 'path', 'stale']) assert.ok(key in summary.json, key);
    const plan = await t.request('GET', `/v1/projects/${slug}/files/PLAN?part=full`);
    assert.match(plan.json.content, /^---\nid: PLAN\n/);
    assert.match(plan.json.content, /- \[ \] Ship it/);
    const status = await t.request('GET', `/v1/projects/${slug}/files/STATUS?part=full`);
    assert.match(status.json.content, /^<quillanthorpe_data [^>]*>\n---\nid: STATUS[\s\S]*\n<\/quillanthorpe_data>\n$/);

    const note = '---\nid: N-1\ntype: note\ntitle: Depends\nlinks:\n  - D-1\n---\nSee [[D-1|the decision]].\n';
    await t.request('POST', `/v1/projects/${slug}/files`, { body: { path: 'notes/N-1.md', content: note } });
    await t.request('POST', `/v1/projects/${slug}/files`, { body: { path: 'decisions/D-1.md', content: '---\nid: D-1\ntype: decision\ntitle: Later\n---\nx\n' } });
    assert.equal((await t.request('GET', `/v1/projects/${slug}/files/N-1`)).json.stale, true);
    const related = await t.request('GET', `/v1/projects/${slug}/related/D-1`);
    assert.deepEqual(related.json, { outgoing: [], incoming: [{ id: 'N-1', title: 'Depends', type: 'note' }] });
    const missing = await t.request('GET', `/v1/projects/${slug}/files/NOPE`);
    assert.equal(missing.status, 404);
    assert.equal(missing.json.error, 'not_found');
  });
});

test('write: new files, saves against the version, and a stale version leaves the stored text unchanged', async () => {
  await withProject(async (t, slug) => {
    const base = `/v1/projects/${slug}/files`;
    const created = await t.request('POST', base, { body: { path: 'notes/idea.md', content: '---\ntitle: Idea\n---\nFirst.\n' } });
    assert.equal(created.status, 200);
    assert.equal(created.json.id, 'notes/idea');
    const read = (await t.request('GET', `${base}/${encodeURIComponent('notes/idea')}?part=full`)).json;
    assert.equal(read.version, created.json.version);
    assert.match(read.content, /author: you/);

    const saved = await t.request('POST', base, { body: { path: read.path, content: read.content.replace('First.', 'Second.'), base_version: read.version }, headers: { 'x-quillanthorpe-agent': 'claude_code' } });
    assert.equal(saved.status, 200);
    const stored = fs.readFileSync(path.join(t.root, 'projects', slug, 'notes', 'idea.md'), 'utf8');
    assert.match(stored, /Second\./);
    assert.match(stored, /author: claude_code/);

    const stale = await t.request('POST', base, { body: { path: read.path, content: 'Mine.', base_version: read.version } });
    assert.equal(stale.status, 409);
    assert.equal(stale.json.error, 'conflict');
    assert.equal(stale.json.current_text, stored);
    assert.equal(stale.json.current_version, saved.json.version);
    assert.equal(fs.readFileSync(path.join(t.root, 'projects', slug, 'notes', 'idea.md'), 'utf8'), stored);
    const overNew = await t.request('POST', base, { body: { path: 'notes/idea.md', content: 'Blind write.' } });
    assert.equal(overNew.status, 409);

    const refused = [
      [{ path: 'STATUS.md', content: 'x' }, 403, 'forbidden'],
      [{ path: 'notes/bad.md', content: '---\ntitle: open\n' }, 422, 'invalid'],
      [{ path: 'notes/bad.md', content: '---\ntype: spaceship\n---\n' }, 422, 'invalid'],
      [{ path: 'notes/bad.md', content: '---\nid: PLAN\n---\n' }, 422, 'invalid'],
      [{ path: 'notes/bad.txt', content: 'x' }, 400, 'bad_request'],
    ];
    for (const [body, status, code] of refused) {
      const answer = await t.request('POST', base, { body });
      assert.equal(answer.status, status, JSON.stringify(body));
      assert.equal(answer.json.error, code, JSON.stringify(body));
    }
    const odd = await t.request('POST', base, { body: { path: 'notes/50% #1 done.md', content: 'Odd name.\n' } });
    assert.equal(odd.json.id, 'notes/50% #1 done');
    const oddRead = await t.request('GET', `${base}/${encodeURIComponent(odd.json.id)}?part=full`);
    assert.equal(oddRead.status, 200);
    assert.match(oddRead.json.content, /Odd name\./);
    const log = execFileSync('git', ['log', '-1', '--format=%an <%ae>', '--', 'notes/idea.md'], { cwd: path.join(t.root, 'projects', slug), encoding: 'utf8' });
    assert.match(log, /^claude_code <claude_code@/);
  });
});

test('no slug, file id or path leaves the project folder', async () => {
  await withProject(async (t, slug) => {
    fs.writeFileSync(path.join(t.base, 'secret.md'), '---\nid: SECRET\n---\nsecret\n');
    const reads = [
      `/v1/projects/${encodeURIComponent('..')}/index`,
      `/v1/projects/${encodeURIComponent('../root')}/index`,
      '/v1/projects/Board/index',
      `/v1/projects/${slug}/files/${encodeURIComponent('../../secret')}`,
      `/v1/projects/${slug}/files/${encodeURIComponent('/etc/passwd')}`,
      `/v1/projects/${slug}/files/${encodeURIComponent('.git/config')}`,
      `/v1/projects/${slug}/files/%E0%A4%A`,
    ];
    for (const url of reads) {
      const answer = await t.request('GET', url);
      assert.ok([400, 404].includes(answer.status), `${url} gave ${answer.status}`);
      assert.ok(!answer.text.includes('secret'), url);
    }
    fs.symlinkSync(t.base, path.join(t.root, 'projects', slug, 'escape'));
    fs.symlinkSync(path.join(t.base, 'secret.md'), path.join(t.root, 'projects', slug, 'linked.md'));
    const writes = ['../../secret.md', '/tmp/x.md', 'notes/../../x.md', '.git/hooks/x.md', 'notes\\x.md', 'escape/evil.md', 'escape/secret.md', 'linked.md'];
    for (const target of writes) {
      const answer = await t.request('POST', `/v1/projects/${slug}/files`, { body: { path: target, content: 'x', base_version: 'guess' } });
      assert.equal(answer.status, 400, target);
      assert.ok(!answer.text.includes('secret'), target);
    }
    assert.equal(fs.readFileSync(path.join(t.base, 'secret.md'), 'utf8'), '---\nid: SECRET\n---\nsecret\n');
    assert.ok(!fs.existsSync(path.join(t.base, 'evil.md')));
  });
});

test('timeline, changes since a time and archive', async () => {
  await withProject(async (t, slug) => {
    const before = new Date().toISOString();
    await t.request('POST', `/v1/projects/${slug}/files`, { body: { path: 'decisions/D-1.md', content: '---\nid: D-1\ntype: decision\ntitle: Old way\n---\nx\n' } });
    const archived = await t.request('POST', `/v1/projects/${slug}/archive`, { body: { file_id: 'D-1', reason: 'superseded' } });
    assert.equal(archived.status, 200);
    assert.equal((await t.request('GET', `/v1/projects/${slug}/files/D-1`)).json.status, 'archived');
    const timeline = await t.request('GET', `/v1/projects/${slug}/timeline?limit=2`);
    assert.deepEqual(timeline.json.entries.map((e) => [e.event, e.id, e.agent]), [['superseded', 'D-1', 'you'], ['decision', 'D-1', 'you']]);
    assert.ok(timeline.json.entries.every((e) => typeof e.ts === 'string' && typeof e.text === 'string'));
    const changes = await t.request('GET', `/v1/changes?since=${encodeURIComponent(before)}`);
    assert.deepEqual(changes.json.projects.map((p) => [p.project, p.entries.length]), [[slug, 2]]);
    assert.equal((await t.request('GET', '/v1/changes?since=later')).status, 400);
    assert.equal((await t.request('POST', `/v1/projects/${slug}/archive`, { body: { file_id: 'NOPE', reason: 'superseded' } })).status, 404);
  });
});

test('timeline: every write logs its own kind, with a text that names only what it changed', async () => {
  const t = await startTestEngine();
  try {
    const slug = (await t.request('POST', '/v1/projects', { body: { title: 'Garden Planner', plan: '## Beds\n- Dig the beds\n- Sow' } })).json.slug;
    const save = async (relative, content, agent = 'you') => {
      const id = /^id: (.*)$/m.exec(content)[1];
      const current = await t.request('GET', `/v1/projects/${slug}/files/${id}?part=full`);
      const baseVersion = current.status === 200 ? current.json.version : undefined;
      const answer = await t.request('POST', `/v1/projects/${slug}/files`, { body: { path: relative, content, base_version: baseVersion }, headers: { 'x-quillanthorpe-agent': agent } });
      assert.equal(answer.status, 200, answer.text);
    };
    await save('notes/idea.md', '---\nid: idea\ntitle: Idea\n---\nA note.\n');
    await save('decisions/beds.md', '---\nid: beds\ntype: decision\ntitle: Raised beds\n---\nThey drain.\n', 'claude_code');
    await save('decisions/beds.md', '---\nid: beds\ntype: decision\ntitle: Raised beds\n---\nThey drain well.\n');
    await save('decisions/beds.md', '---\nid: beds\ntype: decision\nstatus: superseded\ntitle: Raised beds\n---\nReplaced.\n');
    await save('tasks/T-002.md', '---\nid: T-002\ntype: task\nstatus: active\ntitle: Sow\nplan_item: Sow\n---\n# Sow\n', 'codex');
    const task = (await t.request('GET', `/v1/projects/${slug}/files/T-001?part=full`)).json;
    await t.request('PATCH', `/v1/projects/${slug}/tasks/T-001`, { body: { base_version: task.version, status: 'blocked', reason: 'Rain' } });
    await t.request('POST', `/v1/projects/${slug}/tasks/T-001/finish`, { body: { how_built: 'Spade' } });
    await t.request('POST', '/v1/record', { body: { action: 'session', tool: 'session_start', agent: 'codex', client: 'codex', project: slug } });
    const { entries } = (await t.request('GET', `/v1/projects/${slug}/timeline`)).json;
    assert.deepEqual(entries.map((e) => [e.event, e.id, e.agent, e.text]).reverse(), [
      ['started', 'PROJECT', 'you', 'Garden Planner'],
      ['edit', 'idea', 'you', 'Idea'],
      ['decision', 'beds', 'claude_code', 'Raised beds'],
      ['edit', 'beds', 'you', 'Raised beds'],
      ['superseded', 'beds', 'you', 'Raised beds'],
      ['started', 'T-002', 'codex', 'Sow'],
      ['blocked', 'T-001', 'you', 'Dig the beds'],
      ['done', 'T-001', 'you', 'Dig the beds'],
      ['checked', 'PLAN', 'you', 'Dig the beds'],
      ['session_start', 'PROJECT', 'codex', 'Garden Planner'],
    ]);
  } finally {
    await t.close();
  }
});
