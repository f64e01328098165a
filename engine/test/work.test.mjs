import test from 'node:test';
import assert from 'node:assert/strict';
import { startTestEngine } from './helpers.mjs';

const decision = (id, tags, extra = '') => `---\nid: ${id}\ntype: decision\nstatus: active\ntitle: Decision ${id}\nsummary: About ${id}.\ntags: ${tags}\n${extra}---\nText.\n`;

test('brief: a budget, its statistics, and token statistics from briefs actually served', async () => {
  const t = await startTestEngine();
  try {
    const slug = (await t.request('POST', '/v1/projects', { body: { title: 'Brief', goal: 'Ship.', plan: '## One\n- Write it' } })).json.slug;
    for (let i = 0; i < 30; i += 1) {
      await t.request('POST', `/v1/projects/${slug}/files`, { body: { path: `notes/n${i}.md`, content: `---\ntitle: Note ${i}\nsummary: ${'A summary that takes some room. '.repeat(6)}\n---\n${'Body text. '.repeat(200)}\n` } });
    }
    const small = (await t.request('GET', `/v1/projects/${slug}/brief?budget=300&preview=1`)).json;
    const big = (await t.request('GET', `/v1/projects/${slug}/brief?budget=4000&preview=1`)).json;
    for (const key of ['text', 'ms', 'tokens_used', 'tokens_full_read', 'saved_pct', 'files_included', 'files_total', 'stale', 'conflicts']) assert.ok(key in small, key);
    assert.match(small.text, /# Brief: Brief[\s\S]*Goal: Ship\.[\s\S]*T-001 Write it/);
    assert.ok(small.tokens_used <= 300 && big.tokens_used <= 4000);
    assert.ok(big.files_included > small.files_included);
    assert.equal(big.files_total, 33);
    assert.equal(big.tokens_full_read, small.tokens_full_read);
    assert.ok(small.saved_pct > big.saved_pct && big.saved_pct > 0);
    assert.equal(small.saved_pct, Math.round(((small.tokens_full_read - small.tokens_used) / small.tokens_full_read) * 1000) / 10);

    assert.equal((await t.request('GET', '/v1/stats/tokens?days=14')).json.calls, 0);
    const served = (await t.request('GET', `/v1/projects/${slug}/brief?budget=1000`, { headers: { 'x-quillanthorpe-agent': 'claude_code' } })).json;
    const stats = (await t.request('GET', '/v1/stats/tokens?days=14')).json;
    const today = new Date().toISOString().slice(0, 10);
    const day = { calls: 1, tokens_used: served.tokens_used, tokens_full_read: served.tokens_full_read, tokens_saved: served.tokens_full_read - served.tokens_used };
    assert.deepEqual(stats, { ...day, by_day: { [today]: day }, by_project: { [slug]: day } });
    assert.equal((await t.request('GET', `/v1/projects/${slug}/brief?budget=lots`)).status, 400);
  } finally {
    await t.close();
  }
});

test('hygiene: findings and the safe fix', async () => {
  const t = await startTestEngine();
  try {
    const slug = (await t.request('POST', '/v1/projects', { body: { title: 'Health', plan: '## One\n- [x] Write it\n- Ship it' } })).json.slug;
    const put = (file, content) => t.request('POST', `/v1/projects/${slug}/files`, { body: { path: file, content } });
    await put('decisions/D-1.md', decision('D-1', 'stack'));
    await put('decisions/D-2.md', decision('D-2', 'stack', 'supersedes: D-3\n'));
    await put('decisions/D-3.md', decision('D-3', 'other'));
    await put('notes/long.md', `---\ntitle: Long\n---\n${'word '.repeat(4000)}\n`);
    const task = (await t.request('GET', `/v1/projects/${slug}/files/T-001?part=full`)).json;
    // The plan ticked T-001 at creation; block it all the same.
    await t.request('PATCH', `/v1/projects/${slug}/tasks/T-001`, { body: { base_version: task.version, status: 'blocked', reason: 'x' } });
    const report = (await t.request('GET', `/v1/projects/${slug}/health`)).json;
    assert.deepEqual(report.contradictions, [{ a: 'D-1', b: 'D-2', tag: 'stack', open: false, note: null }]);
    assert.deepEqual(report.superseded_not_archived, ['D-3']);
    assert.deepEqual(report.oversize.map((o) => [o.id, o.severity]), [['notes/long', 'error']]);
    assert.deepEqual(report.blocked_but_done, [{ id: 'T-001', plan_item: 'Write it' }]);
    assert.deepEqual(report.invalid, []);

    const fix = await t.request('POST', `/v1/projects/${slug}/health/fix`, { body: {} });
    assert.equal(fix.json.fixed.length, 2);
    const after = (await t.request('GET', `/v1/projects/${slug}/health`)).json;
    assert.deepEqual(after.contradictions.map((c) => c.open), [true]);
    assert.ok(after.contradictions[0].note);
    assert.deepEqual(after.superseded_not_archived, []);
  } finally {
    await t.close();
  }
});

test('search: titles, summaries and bodies of every project, at most 20 hits', async () => {
  const t = await startTestEngine();
  try {
    const slug = (await t.request('POST', '/v1/projects', { body: { title: 'Search' } })).json.slug;
    for (let i = 0; i < 25; i += 1) {
      await t.request('POST', `/v1/projects/${slug}/files`, { body: { path: `notes/n${i}.md`, content: `---\ntitle: Note ${i}\n---\nA zebra walks.\n` } });
    }
    await t.request('POST', `/v1/projects/${slug}/files`, { body: { path: 'notes/top.md', content: '---\ntitle: Zebra crossing\n---\nx\n' } });
    const hits = (await t.request('GET', '/v1/search?q=zebra&limit=20')).json.results;
    assert.equal(hits.length, 20);
    assert.deepEqual(hits[0], { project: slug, id: 'notes/top', title: 'Zebra crossing', summary: '', type: 'note', status: 'active' });
    assert.deepEqual((await t.request('GET', '/v1/search?q=&limit=20')).json.results, []);
  } finally {
    await t.close();
  }
});

test('brief: planned tasks beyond half the budget are counted, not listed', async () => {
  const t = await startTestEngine();
  try {
    const plan = `## One\n${Array.from({ length: 120 }, (_, i) => `- A planned step with a fairly long name number ${i}`).join('\n')}`;
    const slug = (await t.request('POST', '/v1/projects', { body: { title: 'Many', plan } })).json.slug;
    const brief = (await t.request('GET', `/v1/projects/${slug}/brief?budget=600&preview=1`)).json;
    assert.ok(brief.tokens_used <= 600, `${brief.tokens_used} tokens`);
    assert.match(brief.text, /- and \d+ more planned tasks/);
  } finally {
    await t.close();
  }
});

test('brief: every step up the budget adds to it until the whole project is in, finished and replaced files too', async () => {
  const t = await startTestEngine();
  try {
    const slug = (await t.request('POST', '/v1/projects', { body: { title: 'Garden', goal: 'Plan the garden.', plan: '## Soil\n- [x] Test the soil\n- Order compost\n## Beds\n- Build raised beds' } })).json.slug;
    const put = (file, content) => t.request('POST', `/v1/projects/${slug}/files`, { body: { path: file, content } });
    for (let n = 1; n <= 14; n += 1) {
      await put(`notes/N-${n}.md`, `---\nid: N-${n}\ntitle: Research note ${n}\nsummary: ${'What we learnt about the beds. '.repeat(4)}\n---\nFindings of note ${n}. ${'Details. '.repeat(60)}\n`);
    }
    await put('decisions/D-1.md', decision('D-1', 'water'));
    await put('decisions/D-0.md', decision('D-0', 'water').replace('status: active', 'status: superseded'));
    const briefs = [];
    for (const budget of [600, 1000, 1500, 2500, 4000]) briefs.push({ budget, ...(await t.request('GET', `/v1/projects/${slug}/brief?budget=${budget}&preview=1`)).json });
    for (const [i, brief] of briefs.entries()) {
      assert.ok(brief.tokens_used <= brief.budget, `${brief.tokens_used} tokens at ${brief.budget}`);
      if (i > 0) assert.ok(brief.tokens_used > briefs[i - 1].tokens_used, `more at ${brief.budget} than at ${briefs[i - 1].budget}`);
    }
    const big = briefs.at(-1);
    assert.equal(big.files_included, big.files_total);
    assert.match(big.text, /- T-001 \(task, done\) Test the soil/);
    assert.match(big.text, /- D-0 \(decision, superseded\) Decision D-0/);
    assert.match(big.text, /## Whole files\n\n### D-1 Decision D-1\n\nText\.\n\n### N-14 Research note 14\n\nFindings of note 14\./);
    assert.ok(big.text.endsWith('\nRead a whole file with its id when you need more than its summary.\n'));
  } finally {
    await t.close();
  }
});
