// The interface's engine client against the real engine stand-in: every
// endpoint the interface calls, made by the page's own client code, must be
// sent in its agreed wire form and answered with the record the views read.
// A client and a server that drift apart fail here.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, newPage } from './support/browser.mjs';
import { startEngine, freePort } from './support/engine.mjs';
import { NodeEventSource, loadEngineLink } from './support/engine-link.mjs';

let engine;
let link;
let api;
/** Every request the client sent, as "METHOD /path?query" under the API base, with its body. */
let sent = [];

before(async () => {
  [engine, link] = await Promise.all([startEngine({ requireDist: false }), loadEngineLink()]);
  const realFetch = globalThis.fetch;
  globalThis.fetch = (address, init = {}) => {
    const url = new URL(String(address));
    if (url.origin === engine.origin && url.pathname.startsWith('/v1/') && url.pathname !== '/v1/events') {
      sent.push({
        line: `${init.method ?? 'GET'} ${url.pathname.slice(3)}${url.search}`,
        type: init.headers?.['content-type'],
        body: init.body === undefined ? undefined : JSON.parse(init.body),
      });
    }
    return realFetch(address, init);
  };
  api = new link.client.EngineClient(`${engine.origin}/v1/`, () => engine.token);
});

after(async () => {
  await link?.dispose();
  await engine?.stop();
});

/** Runs one client call and returns its answer with the requests it made. */
async function traced(call) {
  sent = [];
  const answer = await call();
  return { answer, requests: sent };
}

async function rejection(call) {
  try {
    await call();
  } catch (error) {
    return error;
  }
  assert.fail('the call resolved');
}

// ---- record shapes, field by field, as the views read them ----

const DATE = /^\d{4}-\d{2}-\d{2}([T ]\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:?\d{2})?)?$/;
const kinds = {
  text: (v) => typeof v === 'string',
  int: (v) => Number.isInteger(v),
  number: (v) => typeof v === 'number' && Number.isFinite(v),
  bool: (v) => typeof v === 'boolean',
  date: (v) => typeof v === 'string' && DATE.test(v),
  object: (v) => typeof v === 'object' && v !== null && !Array.isArray(v),
};

/**
 * Checks a value against a shape: a kind name ("text", "int", …, with "?"
 * for optional and "|null" allowed), a list [shape], an object of shapes, or
 * a function that returns true for a good value.
 */
function conforms(value, shape, where = 'answer') {
  if (typeof shape === 'function') return assert.ok(shape(value), `${where}: ${JSON.stringify(value)}`);
  if (typeof shape === 'string') {
    const optional = shape.endsWith('?');
    const [kind, orNull] = shape.replace(/\?$/, '').split('|');
    if (value === undefined && optional) return;
    if (value === null && orNull === 'null') return;
    return assert.ok(kinds[kind](value), `${where} should be ${shape}: ${JSON.stringify(value)}`);
  }
  if (Array.isArray(shape)) {
    assert.ok(Array.isArray(value), `${where} should be a list: ${JSON.stringify(value)}`);
    value.forEach((item, i) => conforms(item, shape[0], `${where}[${i}]`));
    return;
  }
  assert.ok(kinds.object(value), `${where} should be an object: ${JSON.stringify(value)}`);
  for (const [key, inner] of Object.entries(shape)) conforms(value[key], inner, `${where}.${key}`);
}

const optionalList = (shape) => (v) => v === undefined || (conforms(v, [shape]), true);
const oneOf = (...values) => (v) => values.includes(v);
const mapOf = (keyPattern, shape) => (v) => {
  conforms(v, 'object');
  for (const [key, inner] of Object.entries(v)) {
    assert.match(key, keyPattern);
    conforms(inner, shape, key);
  }
  return true;
};

const Project = {
  slug: (v) => /^[a-z0-9_]+$/.test(v),
  title: 'text',
  status: 'text',
  summary: 'text',
  updated: 'date',
  files: 'int',
  plan: { done: 'int?', total: 'int?', pct: (v) => v === undefined || (typeof v === 'number' && v >= 0 && v <= 100) },
};
const FILE_TYPES = ['task', 'decision', 'note', 'segment', 'asset', 'plan', 'project'];
const IndexEntry = {
  id: 'text',
  type: oneOf(...FILE_TYPES),
  status: 'text',
  title: 'text',
  summary: 'text',
  tokens: 'int',
  updated: 'date',
  links: optionalList('text'),
  version: 'text',
};
const ProjectFile = {
  title: 'text',
  type: 'text',
  status: 'text',
  summary: 'text',
  tokens: 'int',
  updated: 'date',
  author: 'text',
  version: (v) => typeof v === 'string' && v.length >= 12,
  path: 'text',
  stale: 'bool',
  checklist: (v) => v === undefined || (conforms(v, { done: 'int', total: 'int' }), true),
};
const FileRef = { id: 'text', title: 'text', type: 'text' };
const EVENTS = ['started', 'done', 'blocked', 'decision', 'superseded', 'checked', 'session_start', 'session_end', 'edit'];
const TimelineEntry = { ts: 'date', id: 'text', agent: 'text', event: oneOf(...EVENTS), text: 'text', how: 'text?', why: 'text?' };
const CheckResult = { name: 'text', ok: 'bool', detail: 'text', fix: 'text?' };
const DayStats = { calls: 'int', tokens_used: 'int', tokens_full_read: 'int', tokens_saved: 'int' };
const Connection = {
  client: oneOf('claude_code', 'codex', 'claude_desktop', 'gemini_cli', 'vscode'),
  label: 'text?',
  registered: 'bool',
  script_exists: 'bool',
  automatic_capture: 'bool',
  hooks: 'bool',
  detected: 'bool',
  access: (v) => v === undefined || v === 'write' || v === 'read',
};
const ConnectResult = { connected: 'bool', client: 'text', restart: 'text?', notes: optionalList('text') };
const CaptureState = { paused: 'bool', until: (v) => v === undefined || v === null || DATE.test(v) };

const SLUG = 'contract_demo';
const PLAN = '## Build\n\n- [ ] Draw the map\n- [ ] Wire the board\n- [ ] Ship it\n';

describe('the engine client against the engine stand-in', () => {
  test('health and doctor', async () => {
    const health = await traced(() => api.health());
    assert.deepEqual(health.requests, [{ line: 'GET /health', type: undefined, body: undefined }]);
    conforms(health.answer, { checks: [CheckResult] });
    const root = health.answer.checks.find((check) => check.name === 'root');
    assert.equal(root?.ok, true);

    const doctor = await traced(() => api.doctor());
    assert.deepEqual(doctor.requests.map((r) => r.line), ['GET /doctor']);
    conforms(doctor.answer, { ok: 'bool', checks: [CheckResult] });

    const fixed = await traced(() => api.doctor(true));
    assert.deepEqual(fixed.requests, [{ line: 'POST /doctor/fix', type: undefined, body: undefined }]);
    conforms(fixed.answer, { ok: 'bool', checks: [CheckResult], fixed: ['text'] });
  });

  test('projects: create, list, and a taken name', async () => {
    const created = await traced(() => api.createProject({ title: 'Contract demo', goal: 'Keep both sides honest.', plan: PLAN }));
    assert.deepEqual(created.requests, [
      { line: 'POST /projects', type: 'application/json', body: { title: 'Contract demo', goal: 'Keep both sides honest.', plan: PLAN } },
    ]);
    assert.equal(created.answer.slug, SLUG);

    const listed = await traced(() => api.projects());
    assert.deepEqual(listed.requests.map((r) => r.line), ['GET /projects']);
    conforms(listed.answer, [Project]);
    const project = listed.answer.find((item) => item.slug === SLUG);
    assert.equal(project?.title, 'Contract demo');
    assert.deepEqual(project.plan, { done: 0, total: 3, pct: 0 });

    const taken = await rejection(() => api.createProject({ title: 'Contract demo' }));
    assert.deepEqual(sent.at(-1).body, { title: 'Contract demo' });
    assert.equal(taken.code, 'exists');
    assert.ok(taken.status >= 400 && taken.status < 500);
    assert.equal(typeof taken.message, 'string');
  });

  test('index with each filter the views use, read, write, conflict and related files', async () => {
    const all = await traced(() => api.index(SLUG));
    assert.deepEqual(all.requests.map((r) => r.line), [`GET /projects/${SLUG}/index?detail=1&limit=200`]);
    conforms(all.answer, [IndexEntry]);
    const tasks = await traced(() => api.index(SLUG, { type: 'task' }));
    assert.deepEqual(tasks.requests.map((r) => r.line), [`GET /projects/${SLUG}/index?type=task&detail=1&limit=200`]);
    assert.equal(tasks.answer.length, 3);
    assert.ok(tasks.answer.every((entry) => entry.type === 'task' && entry.status === 'planned'));
    const decisions = await traced(() => api.index(SLUG, { type: 'decision', status: 'active' }));
    assert.deepEqual(decisions.requests.map((r) => r.line), [
      `GET /projects/${SLUG}/index?type=decision&status=active&detail=1&limit=200`,
    ]);
    assert.deepEqual(decisions.answer, []);

    const summary = await traced(() => api.read(SLUG, 'PLAN'));
    assert.deepEqual(summary.requests.map((r) => r.line), [`GET /projects/${SLUG}/files/PLAN?part=summary`]);
    conforms(summary.answer, ProjectFile);
    assert.equal(summary.answer.content, undefined);
    assert.deepEqual(summary.answer.checklist, { done: 0, total: 3 });
    const full = await traced(() => api.read(SLUG, 'PLAN', 'full'));
    assert.deepEqual(full.requests.map((r) => r.line), [`GET /projects/${SLUG}/files/PLAN?part=full`]);
    conforms(full.answer, { ...ProjectFile, content: 'text' });
    assert.match(full.answer.content, /Draw the map/);

    const content = '---\nid: D-001\ntype: decision\nstatus: active\ntitle: Use one client\nsummary: Every view goes through it.\nlinks: [PLAN]\n---\n# Use one client\n';
    const written = await traced(() => api.writeFile(SLUG, { path: 'decisions/D-001.md', content, base_version: '' }));
    assert.deepEqual(written.requests, [
      { line: `POST /projects/${SLUG}/files`, type: 'application/json', body: { path: 'decisions/D-001.md', content, base_version: '' } },
    ]);
    // The id rides in the path URI-encoded: an id with a blank and a "#" still reaches its file.
    const odd = '---\nid: "note #1"\ntype: note\ntitle: Odd name\n---\nSee [[D-001]].\n';
    await api.writeFile(SLUG, { path: 'notes/odd.md', content: odd, base_version: '' });
    const read = await traced(() => api.read(SLUG, 'note #1', 'full'));
    assert.deepEqual(read.requests.map((r) => r.line), [`GET /projects/${SLUG}/files/note%20%231?part=full`]);
    assert.equal(read.answer.title, 'Odd name');

    const decision = await api.read(SLUG, 'D-001', 'full');
    const conflict = await rejection(() =>
      api.writeFile(SLUG, { path: 'decisions/D-001.md', content: `${content}\nMore.\n`, base_version: 'stale' }),
    );
    assert.equal(conflict.code, 'conflict');
    assert.equal(conflict.conflict, conflict.data);
    conforms(conflict.data, { error: (v) => v === 'conflict', message: 'text', current_text: 'text', current_version: 'text' });
    assert.equal(conflict.data.current_version, decision.version);
    assert.equal(conflict.data.current_text, decision.content);
    // The file page saves what it read, against the version it read, at the path it read.
    await api.writeFile(SLUG, { path: decision.path, content: `${decision.content}\nSaved.\n`, base_version: decision.version });
    const saved = await api.read(SLUG, 'D-001', 'full');
    assert.match(saved.content, /Saved\.\n$/);
    const late = await rejection(() => api.writeFile(SLUG, { path: decision.path, content: decision.content, base_version: decision.version }));
    assert.deepEqual([late.code, late.conflict.current_version], ['conflict', saved.version]);

    const related = await traced(() => api.related(SLUG, 'D-001'));
    assert.deepEqual(related.requests.map((r) => r.line), [`GET /projects/${SLUG}/related/D-001`]);
    conforms(related.answer, { outgoing: [FileRef], incoming: [FileRef] });
    assert.deepEqual(related.answer.outgoing.map((ref) => ref.id), ['PLAN']);
    assert.deepEqual(related.answer.incoming.map((ref) => ref.id), ['note #1']);

    const missing = await rejection(() => api.read(SLUG, 'NOPE'));
    assert.equal(missing.code, 'not_found');
  });

  test('task moves: update with its version, start, finish, and a stale version', async () => {
    const [first, second] = await api.index(SLUG, { type: 'task' });
    const blocked = await traced(() =>
      api.updateTask(SLUG, first.id, { base_version: first.version, status: 'blocked', reason: 'Waiting for the map' }),
    );
    assert.deepEqual(blocked.requests, [
      {
        line: `PATCH /projects/${SLUG}/tasks/${first.id}`,
        type: 'application/json',
        body: { base_version: first.version, status: 'blocked', reason: 'Waiting for the map' },
      },
    ]);
    const stale = await rejection(() => api.updateTask(SLUG, first.id, { base_version: first.version, status: 'active' }));
    assert.equal(stale.code, 'conflict');
    conforms(stale.conflict, { current_text: 'text', current_version: 'text' });

    const started = await traced(() => api.startTask(SLUG, second.id));
    assert.deepEqual(started.requests, [
      { line: `POST /projects/${SLUG}/tasks/${second.id}/start`, type: 'application/json', body: {} },
    ]);
    const finished = await traced(() => api.finishTask(SLUG, second.id, { how_built: 'With the client.', why: 'One way in.' }));
    assert.deepEqual(finished.requests, [
      {
        line: `POST /projects/${SLUG}/tasks/${second.id}/finish`,
        type: 'application/json',
        body: { how_built: 'With the client.', why: 'One way in.' },
      },
    ]);
    const after = await api.index(SLUG, { type: 'task' });
    assert.deepEqual(
      after.map((task) => [task.id, task.status]),
      [
        [first.id, 'blocked'],
        [second.id, 'done'],
        [after[2].id, 'planned'],
      ],
    );
    assert.deepEqual((await api.projects()).find((item) => item.slug === SLUG).plan, { done: 1, total: 3, pct: 33 });
  });

  test('timeline and changes', async () => {
    const since = new Date(Date.now() - 3_600_000).toISOString();
    const board = await traced(() => api.timeline(SLUG, 60));
    assert.deepEqual(board.requests.map((r) => r.line), [`GET /projects/${SLUG}/timeline?limit=60`]);
    conforms(board.answer, { entries: [TimelineEntry] });
    assert.ok(board.answer.entries.some((entry) => entry.event === 'done' && entry.how === 'With the client.'));
    const activity = await traced(() => api.timeline(SLUG, 200));
    assert.deepEqual(activity.requests.map((r) => r.line), [`GET /projects/${SLUG}/timeline?limit=200`]);

    const changes = await traced(() => api.changes(since));
    assert.deepEqual(changes.requests.map((r) => r.line), [`GET /changes?since=${encodeURIComponent(since)}`]);
    conforms(changes.answer, { projects: [{ project: 'text', entries: [TimelineEntry] }] });
    assert.deepEqual(changes.answer.projects.map((item) => item.project), [SLUG]);
  });

  test('brief and token statistics', async () => {
    const brief = await traced(() => api.brief(SLUG, 1500));
    assert.deepEqual(brief.requests.map((r) => r.line), [`GET /projects/${SLUG}/brief?budget=1500&preview=1`]);
    conforms(brief.answer, {
      text: 'text',
      ms: 'number',
      tokens_used: 'int',
      tokens_full_read: 'int',
      saved_pct: 'number',
      files_included: 'int',
      files_total: 'int',
      stale: 'int',
      conflicts: 'int',
    });
    assert.match(brief.answer.text, /Contract demo/);
    // The brief page's whole slider range and every preset is accepted.
    for (const budget of [300, 600, 4000]) await api.brief(SLUG, budget);
    // A brief that an AI is served (no preview) is what the statistics count.
    const served = await traced(() => api.brief(SLUG, 1000, false));
    assert.deepEqual(served.requests.map((r) => r.line), [`GET /projects/${SLUG}/brief?budget=1000`]);

    for (const days of [14, 30]) {
      const stats = await traced(() => api.stats(days));
      assert.deepEqual(stats.requests.map((r) => r.line), [`GET /stats/tokens?days=${days}`]);
      conforms(stats.answer, {
        ...DayStats,
        by_day: mapOf(/^\d{4}-\d{2}-\d{2}$/, DayStats),
        by_project: mapOf(/^[a-z0-9_]+$/, { tokens_saved: 'int' }),
      });
      assert.equal(stats.answer.calls, 1);
      assert.equal(stats.answer.by_project[SLUG].tokens_saved, stats.answer.tokens_saved);
    }
  });

  test('hygiene, its fix and archive', async () => {
    const report = await traced(() => api.hygiene(SLUG));
    assert.deepEqual(report.requests.map((r) => r.line), [`GET /projects/${SLUG}/health`]);
    conforms(report.answer, {
      stale: optionalList({ id: 'text', reason: 'text?' }),
      contradictions: optionalList({ a: 'text', b: 'text', tag: 'text', open: 'bool', note: 'text|null?' }),
      oversize: optionalList({ id: 'text', tokens: 'int', severity: oneOf('warning', 'error') }),
      superseded_not_archived: optionalList('text'),
      invalid: optionalList((v) => kinds.object(v) && ['file', 'path', 'id'].some((key) => typeof v[key] === 'string')),
      blocked_but_done: optionalList({ id: 'text', plan_item: 'text' }),
    });

    const fix = await traced(() => api.hygieneFix(SLUG));
    assert.deepEqual(fix.requests, [{ line: `POST /projects/${SLUG}/health/fix`, type: 'application/json', body: {} }]);

    const archived = await traced(() => api.archive(SLUG, 'D-001', 'superseded'));
    assert.deepEqual(archived.requests, [
      { line: `POST /projects/${SLUG}/archive`, type: 'application/json', body: { file_id: 'D-001', reason: 'superseded' } },
    ]);
    assert.equal((await api.read(SLUG, 'D-001')).status, 'archived');
    const refused = await rejection(() => api.archive(SLUG, 'PLAN', 'superseded'));
    assert.deepEqual([refused.code, refused.status], ['forbidden', 403]);
    conforms(refused.data, { error: 'text', message: 'text' });
  });

  test('a paged index of more than one page comes whole, through next_cursor', async () => {
    const dir = join(engine.root, 'projects', SLUG, 'notes');
    mkdirSync(dir, { recursive: true });
    for (let i = 0; i < 205; i += 1) {
      const id = `N-${String(i).padStart(3, '0')}`;
      writeFileSync(join(dir, `${id}.md`), `---\nid: ${id}\ntype: note\nstatus: active\ntitle: Note ${i}\n---\nBody ${i}.\n`);
    }
    const notes = await traced(() => api.index(SLUG, { type: 'note' }));
    assert.equal(notes.requests.length, 2);
    assert.equal(notes.requests[0].line, `GET /projects/${SLUG}/index?type=note&detail=1&limit=200`);
    assert.match(notes.requests[1].line, new RegExp(`^GET /projects/${SLUG}/index\\?type=note&detail=1&limit=200&cursor=[^&]+$`));
    const ids = notes.answer.map((entry) => entry.id);
    assert.equal(new Set(ids).size, ids.length);
    for (let i = 0; i < 205; i += 1) assert.ok(ids.includes(`N-${String(i).padStart(3, '0')}`), `N-${i}`);
  });

  test('search', async () => {
    const found = await traced(() => api.search('wire the board'));
    assert.deepEqual(found.requests.map((r) => r.line), [`GET /search?q=wire%20the%20board&limit=20`]);
    conforms(found.answer, [{ project: 'text', id: 'text', title: 'text', summary: 'text', type: 'text', status: 'text' }]);
    assert.ok(found.answer.some((hit) => hit.project === SLUG && hit.title === 'Wire the board'));
    assert.ok((await api.search('Note')).length <= 20);
  });

  test('connections: list, connect from both callers, disconnect', async () => {
    const listed = await traced(() => api.connections());
    assert.deepEqual(listed.requests.map((r) => r.line), ['GET /connections']);
    conforms(listed.answer, [Connection]);
    assert.deepEqual(listed.answer.map((item) => item.client).sort(), ['claude_code', 'claude_desktop', 'codex', 'gemini_cli', 'vscode']);

    const fromOnboarding = await traced(() => api.connect('claude_code'));
    assert.deepEqual(fromOnboarding.requests, [
      { line: 'POST /connections/claude_code', type: 'application/json', body: { hooks: true, access: 'write' } },
    ]);
    conforms(fromOnboarding.answer, {
      ...ConnectResult,
      connected: (v) => v === true,
      status: { label: 'text', restart: 'text?', hooks: 'bool' },
      backups: ['text'],
    });
    const fromPage = await traced(() => api.connect('codex', { access: 'read' }));
    assert.deepEqual(fromPage.requests[0].body, { hooks: true, access: 'read' });
    const codex = (await api.connections()).find((item) => item.client === 'codex');
    assert.equal(codex.registered, true);
    assert.equal(codex.access, 'read');

    const gone = await traced(() => api.disconnect('codex'));
    assert.deepEqual(gone.requests, [{ line: 'DELETE /connections/codex', type: undefined, body: undefined }]);
    conforms(gone.answer, { ...ConnectResult, connected: (v) => v === false });
    assert.equal((await api.connections()).find((item) => item.client === 'codex').registered, false);
  });

  test('capture pause and resume', async () => {
    const state = await traced(() => api.capture());
    assert.deepEqual(state.requests.map((r) => r.line), ['GET /capture']);
    conforms(state.answer, CaptureState);
    assert.equal(state.answer.paused, false);

    const paused = await traced(() => api.setCapture(true, 60));
    assert.deepEqual(paused.requests, [{ line: 'POST /capture', type: 'application/json', body: { paused: true, minutes: 60 } }]);
    conforms(paused.answer, { ...CaptureState, until: 'date' });
    assert.equal(paused.answer.paused, true);
    const until = Date.parse(paused.answer.until) - Date.now();
    assert.ok(until > 58 * 60_000 && until <= 60 * 60_000, String(until));

    const resumed = await traced(() => api.setCapture(false));
    assert.deepEqual(resumed.requests, [{ line: 'POST /capture', type: 'application/json', body: { paused: false } }]);
    conforms(resumed.answer, CaptureState);
    assert.equal(resumed.answer.paused, false);
  });

  test('pairing: a code, the devices with their origins, unpairing', async () => {
    const code = await traced(() => api.pairCode());
    assert.deepEqual(code.requests, [{ line: 'POST /pair/code', type: undefined, body: undefined }]);
    conforms(code.answer, { display: 'text', expires_at: 'date', origins: ['text'] });

    // A browser redeems the code (not a call of this interface).
    const browser = 'http://localhost:5173';
    const redeemed = await fetch(`${engine.origin}/v1/pair/redeem`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', origin: browser },
      body: JSON.stringify({ code: code.answer.display }),
    });
    assert.equal(redeemed.status, 200, await redeemed.clone().text());

    const devices = await traced(() => api.pairDevices());
    assert.deepEqual(devices.requests.map((r) => r.line), ['GET /pair/devices']);
    conforms(devices.answer, { origins: ['text'], devices: [{ id: 'text', origin: 'text', created: 'date' }] });
    const [device] = devices.answer.devices;
    assert.equal(device.origin, browser);

    const unpaired = await traced(() => api.unpair(device.id));
    assert.deepEqual(unpaired.requests, [
      { line: `DELETE /pair/devices/${encodeURIComponent(device.id)}`, type: undefined, body: undefined },
    ]);
    assert.deepEqual((await api.pairDevices()).devices, []);
    assert.equal((await rejection(() => api.unpair(device.id))).code, 'not_found');
  });

  test('backup: the plan and a push to a local remote', async () => {
    const remotes = join(engine.dir, 'remotes');
    mkdirSync(remotes);
    execFileSync('git', ['init', '--quiet', '--bare', join(remotes, SLUG)]);
    const config = join(engine.root, 'config.toml');
    writeFileSync(config, readFileSync(config, 'utf8').replace(/^remote_base = .*$/m, `remote_base = ${JSON.stringify(remotes)}`));

    const BackupItem = {
      project: 'text',
      allowed: 'bool',
      reason: 'text',
      commits_ahead: 'int',
      uncommitted: 'int',
      files_changed: 'int',
      never_pushed: 'bool',
      last_push: (v) => v === '' || DATE.test(v),
    };
    const plan = await traced(() => api.backupPlan());
    assert.deepEqual(plan.requests.map((r) => r.line), ['GET /backup/plan']);
    conforms(plan.answer, { remote_base: 'text', items: [BackupItem] });
    const item = plan.answer.items.find((entry) => entry.project === SLUG);
    assert.equal(item.allowed, true);
    assert.equal(item.never_pushed, true);
    assert.equal(item.last_push, '');

    const pushed = await traced(() => api.backup([SLUG]));
    assert.deepEqual(pushed.requests, [{ line: 'POST /backup', type: 'application/json', body: { projects: [SLUG], confirm: true } }]);
    conforms(pushed.answer, { pushed: [{ project: 'text', remote: 'text' }], failed: [{ project: 'text', error: 'text' }] });
    assert.deepEqual(pushed.answer.pushed.map((entry) => entry.project), [SLUG], JSON.stringify(pushed.answer.failed));
    const later = (await api.backupPlan()).items.find((entry) => entry.project === SLUG);
    assert.equal(later.never_pushed, false);
    assert.ok(DATE.test(later.last_push));
  });
});

describe('the event stream against the engine stand-in', () => {
  test('goes live on hello and delivers recorded and REST activity once, as ActivityEvent', async (t) => {
    const previous = globalThis.EventSource;
    globalThis.EventSource = NodeEventSource;
    t.after(() => {
      globalThis.EventSource = previous;
    });
    const events = [];
    const states = [];
    const stream = new link.stream.EventStream({
      url: () => api.eventsUrl(),
      onEvent: (event) => events.push(event),
      onState: (state) => states.push(state),
    });
    t.after(() => stream.stop());
    assert.equal(api.eventsUrl(), `${engine.origin}/v1/events?token=${encodeURIComponent(engine.token)}`);
    stream.start();
    const until = async (check, what) => {
      const deadline = Date.now() + 10_000;
      while (!check()) {
        if (Date.now() > deadline) assert.fail(`timed out waiting for ${what}: ${JSON.stringify({ states, events })}`);
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
    };
    await until(() => stream.state === 'live', 'live');
    assert.deepEqual(states, ['live']);
    assert.equal(stream.heartbeatMs, 15000);

    await engine.record({ agent: 'claude', action: 'write', project: SLUG, file: 'PLAN', tool: 'Edit', client: 'claude_code' });
    await api.read(SLUG, 'PLAN');
    await until(() => events.length >= 2, 'two events');
    // Each reaches the listener once: the stream keeps its order, so a second
    // copy of either would come before the event recorded after them.
    await engine.record({ agent: 'codex', action: 'session', project: SLUG, tool: 'session_start', client: 'codex' });
    await until(() => events.some((event) => event.agent === 'codex'), 'the closing event');
    assert.equal(events.length, 3, JSON.stringify(events));
    const ActivityEvent = {
      pid: (v) => typeof v === 'number' || typeof v === 'string',
      ts: 'date',
      tool: 'text',
      file_id: 'text?',
      agent: 'text?',
      project: 'text?',
      action: oneOf('read', 'write', 'session'),
      client: 'text',
    };
    conforms(events, [ActivityEvent], 'events');
    const [hook, rest] = events;
    assert.deepEqual([hook.agent, hook.action, hook.project, hook.file_id, hook.client], ['claude', 'write', SLUG, 'PLAN', 'claude_code']);
    assert.equal(link.stream.isRestEvent(hook), false);
    assert.deepEqual([rest.action, rest.project, rest.file_id], ['read', SLUG, 'PLAN']);
    assert.equal(link.stream.isRestEvent(rest), true);
  });
});

describe('the same client inside Chromium, from the engine page origin', () => {
  // The browser adds what Node does not: an Origin header on writes, CORS and
  // its own EventSource. The page is the engine's own address; the client
  // modules are handed to it under that origin.
  for (const host of ['127.0.0.1', 'localhost']) {
    test(`writes, reads and follows the stream from http://${host}`, async (t) => {
      const browser = await launchBrowser();
      t.after(() => browser.close());
      const page = await newPage(browser);
      const origin = `http://${host}:${engine.port}`;
      await page.route(`${origin}/app/link/*.js`, (route) =>
        route.fulfill({
          contentType: 'text/javascript',
          body: readFileSync(link.files[new URL(route.request().url()).pathname.endsWith('stream.js') ? 'stream' : 'client'], 'utf8'),
        }),
      );
      await page.route(`${origin}/app/`, (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>link</title>' }));
      await page.goto(`${origin}/app/`);

      const outcome = await page.evaluate(
        async ({ token, slug }) => {
          const { EngineClient } = await import('/app/link/client.js');
          const { EventStream } = await import('/app/link/stream.js');
          const api = new EngineClient(`${location.origin}/v1`, () => token);
          const events = [];
          const stream = new EventStream({ url: () => api.eventsUrl(), onEvent: (event) => events.push(event) });
          stream.start();
          const settle = async (check) => {
            for (let i = 0; i < 250 && !check(); i += 1) await new Promise((resolve) => setTimeout(resolve, 20));
          };
          await settle(() => stream.state === 'live');
          const state = stream.state;
          const results = {};
          const attempt = async (name, call) => {
            try {
              results[name] = { ok: await call() };
            } catch (error) {
              results[name] = { code: error.code ?? String(error), status: error.status };
            }
          };
          await attempt('pause', () => api.setCapture(true, 60));
          await attempt('resume', () => api.setCapture(false));
          await attempt('connect', () => api.connect('gemini_cli', { access: 'read' }));
          await attempt('disconnect', () => api.disconnect('gemini_cli'));
          const [task] = await api.index(slug, { type: 'task', status: 'planned' });
          await attempt('start', () => api.startTask(slug, task.id));
          const moved = (await api.index(slug, { type: 'task' })).find((entry) => entry.id === task.id);
          await attempt('update', () => api.updateTask(slug, task.id, { base_version: moved.version, status: 'planned' }));
          await attempt('code', () => api.pairCode());
          await attempt('unpair', () => api.unpair('nobody'));
          await settle(() => events.some((event) => event.tool === 'task_planned'));
          stream.stop();
          return { state, results, tools: events.map((event) => event.tool) };
        },
        { token: engine.token, slug: SLUG },
      );
      assert.equal(outcome.state, 'live', page.problems.join('\n'));
      const { results } = outcome;
      assert.deepEqual(results.pause.ok.paused, true);
      assert.deepEqual(results.resume.ok.paused, false);
      assert.equal(results.connect.ok.connected, true);
      assert.equal(results.disconnect.ok.connected, false);
      assert.ok(results.start.ok, JSON.stringify(results.start));
      assert.ok(results.update.ok, JSON.stringify(results.update));
      assert.equal(typeof results.code.ok.display, 'string');
      assert.deepEqual(results.unpair, { code: 'not_found', status: 404 });
      assert.deepEqual(outcome.tools, ['task_active', 'task_planned']);
    });
  }
});

describe('error answers as the client reads them', () => {
  test('a missing or wrong token is unauthorized, on requests and on the stream', async () => {
    for (const token of [null, 'wrong']) {
      const client = new link.client.EngineClient(`${engine.origin}/v1`, () => token);
      const error = await rejection(() => client.projects());
      assert.equal(error.name, 'ApiError');
      assert.deepEqual([error.code, error.status], ['unauthorized', 401]);
      conforms(error.data, { error: 'text', message: 'text' });
      assert.equal(error.message, error.data.message);
      const stream = await fetch(client.eventsUrl());
      assert.equal(stream.status, 401);
    }
  });

  test('no engine listening is engine_offline', async () => {
    const client = new link.client.EngineClient(`http://127.0.0.1:${await freePort()}/v1`, () => engine.token);
    const error = await rejection(() => client.health());
    assert.deepEqual([error.code, error.status, error.message], ['engine_offline', 0, link.client.OFFLINE_MESSAGE]);
    assert.deepEqual(error.data, {});
  });

  // Last: it takes the data folder away from the running engine.
  test('a missing data drive shows in the root check and as drive_missing', async () => {
    const away = `${engine.root}-away`;
    renameSync(engine.root, away);
    try {
      const health = await api.health();
      const root = health.checks.find((check) => check.name === 'root');
      assert.equal(root.ok, false);
      assert.ok(root.detail.length > 0);
      const error = await rejection(() => api.projects());
      assert.equal(error.code, 'drive_missing');
      assert.equal(error.message, error.data.message);
      assert.ok(error.message.length > 0);
    } finally {
      renameSync(away, engine.root);
    }
  });
});
