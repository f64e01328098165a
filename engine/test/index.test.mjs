import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startTestEngine } from './helpers.mjs';

const note = (id, title = `Note ${id}`) => `---\nid: ${id}\ntype: note\ntitle: ${title}\n---\nText of ${id}.\n`;

/** Every entry of the index, page after page, with what runs between two pages. */
async function readAll(t, slug, { limit = 200, between = async () => {} } = {}) {
  const files = [];
  let cursor = null;
  do {
    const answer = await t.request('GET', `/v1/projects/${slug}/index?detail=1&limit=${limit}${cursor ? `&cursor=${encodeURIComponent(cursor)}` : ''}`);
    assert.equal(answer.status, 200, answer.text);
    files.push(...answer.json.files);
    cursor = answer.json.next_cursor;
    if (cursor) await between(files.length);
  } while (cursor);
  return files;
}

test('the index follows files other programs write, change and remove, folders too; a write through the API is in it before its answer', async () => {
  const t = await startTestEngine();
  try {
    const slug = (await t.request('POST', '/v1/projects', { body: { title: 'Watched', plan: '## One\n- Write it' } })).json.slug;
    const dir = path.join(t.root, 'projects', slug);
    const ids = async () => Object.fromEntries((await readAll(t, slug)).map((file) => [file.id, file]));
    assert.ok((await ids())['T-001']);

    fs.mkdirSync(path.join(dir, 'notes'));
    fs.writeFileSync(path.join(dir, 'notes', 'outside.md'), note('OUT-1', 'Written elsewhere'));
    fs.mkdirSync(path.join(dir, 'research', 'deep'), { recursive: true });
    fs.writeFileSync(path.join(dir, 'research', 'deep', 'found.md'), note('DEEP-1'));
    const task = path.join(dir, 'tasks', 'T-001.md');
    fs.writeFileSync(task, fs.readFileSync(task, 'utf8').replace('status: planned', 'status: active'));
    await t.engine.ctx.store.caughtUp(slug);
    let index = await ids();
    assert.equal(index['OUT-1']?.title, 'Written elsewhere');
    assert.equal(index['DEEP-1']?.path, 'research/deep/found.md');
    assert.equal(index['T-001'].status, 'active');

    fs.rmSync(path.join(dir, 'notes', 'outside.md'));
    fs.rmSync(path.join(dir, 'research'), { recursive: true });
    fs.writeFileSync(path.join(dir, 'notes', 'moved.md'), note('OUT-2'));
    await t.engine.ctx.store.caughtUp(slug);
    index = await ids();
    assert.deepEqual([index['OUT-1'], index['DEEP-1'], index['OUT-2']?.path], [undefined, undefined, 'notes/moved.md']);

    const saved = await t.request('POST', `/v1/projects/${slug}/files`, { body: { path: 'notes/api.md', content: note('API-1') } });
    assert.equal(saved.status, 200, saved.text);
    const listed = (await readAll(t, slug)).find((file) => file.id === 'API-1');
    assert.equal(listed?.version, saved.json.version, 'in the very next page read');
  } finally {
    await t.close();
  }
});

test('paging over a project that changes between pages gives every file there throughout exactly once', async () => {
  const t = await startTestEngine();
  try {
    const slug = (await t.request('POST', '/v1/projects', { body: { title: 'Paged' } })).json.slug;
    const dir = path.join(t.root, 'projects', slug);
    fs.mkdirSync(path.join(dir, 'notes'));
    for (let i = 10; i < 40; i += 1) fs.writeFileSync(path.join(dir, 'notes', `n${i}.md`), note(`N-${i}`));
    await t.engine.ctx.store.caughtUp(slug);
    const throughout = new Set((await readAll(t, slug)).map((file) => file.id));
    const removed = ['N-11', 'N-25', 'N-38'];
    for (const id of removed) throughout.delete(id);

    const seen = await readAll(t, slug, {
      limit: 5,
      between: async (count) => {
        if (count === 5) {
          // Gone before and after the cursor, new before and after it, one changed.
          for (const id of removed) fs.rmSync(path.join(dir, 'notes', `n${id.slice(2)}.md`));
          fs.writeFileSync(path.join(dir, 'notes', 'a-first.md'), note('NEW-1'));
          fs.writeFileSync(path.join(dir, 'notes', 'z-last.md'), note('NEW-2'));
          fs.writeFileSync(path.join(dir, 'notes', 'n30.md'), note('N-30', 'Changed meanwhile'));
          await t.engine.ctx.store.caughtUp(slug);
        }
        if (count === 15) {
          const saved = await t.request('POST', `/v1/projects/${slug}/files`, { body: { path: 'notes/b-api.md', content: note('NEW-3') } });
          assert.equal(saved.status, 200, saved.text);
        }
      },
    });
    const ids = seen.map((file) => file.id);
    assert.equal(new Set(ids).size, ids.length, 'nothing twice');
    for (const id of throughout) assert.ok(ids.includes(id), `${id} was given`);
    assert.equal(seen.find((file) => file.id === 'N-30').title, 'Changed meanwhile');
  } finally {
    await t.close();
  }
});

test('a restart serves the index of a project changed while the engine was not running', async () => {
  const first = await startTestEngine();
  const slug = (await first.request('POST', '/v1/projects', { body: { title: 'Restarted' } })).json.slug;
  for (const id of ['KEPT', 'EDITED', 'REMOVED']) await first.request('POST', `/v1/projects/${slug}/files`, { body: { path: `notes/${id}.md`, content: note(id) } });
  assert.equal((await readAll(first, slug)).length, 8);
  await first.close();

  const dir = path.join(first.root, 'projects', slug);
  fs.writeFileSync(path.join(dir, 'notes', 'EDITED.md'), note('EDITED', 'Edited while down'));
  fs.rmSync(path.join(dir, 'notes', 'REMOVED.md'));
  fs.writeFileSync(path.join(dir, 'notes', 'ADDED.md'), note('ADDED'));
  const t = await startTestEngine({ root: first.root });
  try {
    const files = Object.fromEntries((await readAll(t, slug)).map((file) => [file.id, file]));
    assert.equal(files.EDITED.title, 'Edited while down');
    assert.deepEqual([Boolean(files.KEPT), Boolean(files.ADDED), files.REMOVED], [true, true, undefined]);
    const project = (await t.request('GET', '/v1/projects')).json.projects[0];
    assert.equal(project.files, Object.keys(files).length);
  } finally {
    await t.close();
  }
});

test('the project list follows every write that changes a plan, also on a drive that keeps times to the second', async () => {
  const t = await startTestEngine();
  try {
    const slug = (await t.request('POST', '/v1/projects', { body: { title: 'Progress', plan: '## One\n- Write it\n- Ship it\n- Test it' } })).json.slug;
    const plan = path.join(t.root, 'projects', slug, 'PLAN.md');
    const progress = async () => (await t.request('GET', '/v1/projects')).json.projects[0].plan;
    assert.deepEqual(await progress(), { done: 0, total: 3, pct: 0 });
    /** Runs a change of the plan, then gives the file back the time it had, as a coarse clock would. */
    const sameSecond = async (change) => {
      const { atime, mtime } = fs.statSync(plan);
      await change();
      fs.utimesSync(plan, atime, mtime);
    };
    const cases = [
      ['a box ticked in the editor', async () => {
        const read = (await t.request('GET', `/v1/projects/${slug}/files/PLAN?part=full`)).json;
        const saved = await t.request('POST', `/v1/projects/${slug}/files`, { body: { path: read.path, content: read.content.replace('- [ ] Write it', '- [x] Write it'), base_version: read.version } });
        assert.equal(saved.status, 200, saved.text);
      }, { done: 1, total: 3, pct: 33 }],
      ['a finished task', async () => {
        assert.equal((await t.request('POST', `/v1/projects/${slug}/tasks/T-002/finish`, { body: { how_built: 'By hand' } })).status, 200);
      }, { done: 2, total: 3, pct: 67 }],
      ['an edit by another program', async () => {
        fs.writeFileSync(plan, fs.readFileSync(plan, 'utf8').replace('- [ ] Test it', '- [x] Test it'));
        await t.engine.ctx.store.caughtUp(slug);
      }, { done: 3, total: 3, pct: 100 }],
    ];
    for (const [name, change, expected] of cases) {
      await sameSecond(change);
      assert.deepEqual(await progress(), expected, name);
    }
  } finally {
    await t.close();
  }
});
