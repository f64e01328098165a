import test from 'node:test';
import assert from 'node:assert/strict';
import { startTestEngine } from './helpers.mjs';

test('every /v1 request needs the token, this server as Host and an allowed Origin', async () => {
  const t = await startTestEngine();
  try {
    const cases = [
      ['no token', { auth: null }, 401, 'unauthorized'],
      ['wrong token', { auth: `${t.token}x` }, 401, 'unauthorized'],
      ['token of another length', { auth: 'qt_short' }, 401, 'unauthorized'],
      ['foreign Host', { headers: { host: `evil.example:${t.engine.port}` } }, 403, 'forbidden'],
      ['Host with another port', { headers: { host: '127.0.0.1:1' } }, 403, 'forbidden'],
      ['foreign Origin', { headers: { origin: 'http://evil.example' } }, 403, 'forbidden'],
      ['own Origin', { headers: { origin: `http://127.0.0.1:${t.engine.port}` } }, 200, undefined],
      ['localhost Host', { headers: { host: `localhost:${t.engine.port}` } }, 200, undefined],
    ];
    for (const [name, options, status, code] of cases) {
      const answer = await t.request('GET', '/v1/health', options);
      assert.equal(answer.status, status, name);
      assert.equal(answer.json?.error, code, name);
      if (code) assert.equal(typeof answer.json.message, 'string', name);
    }
    const stream = await t.request('GET', '/v1/events?token=wrong', { auth: null });
    assert.equal(stream.status, 401);
  } finally {
    await t.close();
  }
});

test('the interface is served under /app/ with the single-page fallback and no way out of dist', async () => {
  const t = await startTestEngine();
  try {
    const cases = [
      ['/app/', 200, /id="root"/],
      ['/app/board/demo', 200, /id="root"/],
      ['/app/assets/app.js', 200, /console/],
      ['/app/assets/missing.js', 404, /not_found/],
      ['/app/..%2f..%2fetc%2fpasswd', 404, /not_found/],
      ['/app/%2e%2e/root/.quillanthorpe/local_token', 404, /not_found/],
    ];
    for (const [pathname, status, body] of cases) {
      const answer = await t.request('GET', pathname, { auth: null });
      assert.equal(answer.status, status, pathname);
      assert.match(answer.text, body, pathname);
      assert.ok(!answer.text.includes(t.token), pathname);
    }
    assert.equal((await t.request('GET', '/', { auth: null })).headers.location, '/app/');
  } finally {
    await t.close();
  }
});

test('request bodies must be JSON of a limited size', async () => {
  const t = await startTestEngine();
  try {
    const cases = [
      ['text/plain', { raw: '{"title":"x"}', headers: { 'content-type': 'text/plain' } }, 415, 'unsupported_media_type'],
      ['form', { raw: 'title=x', headers: { 'content-type': 'application/x-www-form-urlencoded' } }, 415, 'unsupported_media_type'],
      ['not JSON', { raw: '{title', headers: { 'content-type': 'application/json' } }, 400, 'bad_request'],
      ['a list', { body: ['x'] }, 400, 'bad_request'],
      ['too large', { body: { title: 'x'.repeat(1024 * 1024 + 10) } }, 413, 'too_large'],
    ];
    for (const [name, options, status, code] of cases) {
      const answer = await t.request('POST', '/v1/projects', options);
      assert.equal(answer.status, status, name);
      assert.equal(answer.json.error, code, name);
    }
    assert.deepEqual((await t.request('GET', '/v1/projects')).json.projects, []);
    assert.equal((await t.request('DELETE', '/v1/projects')).status, 405);
    assert.equal((await t.request('GET', '/v1/nothing')).status, 404);
  } finally {
    await t.close();
  }
});

test('a missing data folder answers drive_missing and a failing root check', async () => {
  const t = await startTestEngine();
  try {
    const { rmSync } = await import('node:fs');
    rmSync(t.root, { recursive: true, force: true });
    const health = (await t.request('GET', '/v1/health')).json;
    assert.equal(health.checks[0].name, 'root');
    assert.equal(health.checks[0].ok, false);
    assert.match(health.checks[0].detail, /not there/);
    const projects = await t.request('GET', '/v1/projects');
    assert.equal(projects.json.error, 'drive_missing');
  } finally {
    await t.close();
  }
});

test('while the data folder is gone every writing route answers drive_missing and nothing makes a new root', async () => {
  const t = await startTestEngine();
  try {
    const { rmSync, existsSync } = await import('node:fs');
    rmSync(t.root, { recursive: true, force: true });
    const writes = [
      ['POST', '/v1/connections/claude_code', {}],
      ['DELETE', '/v1/connections/codex', undefined],
      ['POST', '/v1/capture', { paused: true }],
      ['POST', '/v1/doctor/fix', undefined],
      ['POST', '/v1/pair/code', undefined],
      ['DELETE', '/v1/pair/devices/abc', undefined],
      ['POST', '/v1/projects', { title: 'New' }],
      ['POST', '/v1/record', { action: 'write', agent: 'codex' }],
    ];
    for (const [method, pathname, body] of writes) {
      const answer = await t.request(method, pathname, { body });
      assert.deepEqual([answer.status, answer.json.error], [503, 'drive_missing'], `${method} ${pathname}`);
    }
    const redeem = await t.request('POST', '/v1/pair/redeem', { auth: null, body: { code: 'AAAA-BBBB' }, headers: { origin: 'http://192.168.1.20:5173' } });
    assert.equal(redeem.json.error, 'drive_missing');
    assert.equal(existsSync(t.root), false, 'no new, empty root');
    assert.equal((await t.request('GET', '/v1/health')).json.checks[0].ok, false);
    assert.equal((await t.request('GET', '/v1/connections')).status, 200, 'reading the connections still works');
  } finally {
    await t.close();
  }
});

test('a project folder that is a link is refused like a linked file: not listed, not read, not written', async () => {
  const t = await startTestEngine();
  try {
    const { mkdirSync, writeFileSync, readdirSync, symlinkSync, readFileSync } = await import('node:fs');
    const { join } = await import('node:path');
    const outside = join(t.base, 'elsewhere');
    mkdirSync(join(outside, 'notes'), { recursive: true });
    writeFileSync(join(outside, 'PROJECT.md'), '---\nid: PROJECT\ntype: project\ntitle: Outside\n---\nsecret\n');
    symlinkSync(outside, join(t.root, 'projects', 'linked'));
    assert.deepEqual((await t.request('GET', '/v1/projects')).json.projects, []);
    const calls = [
      ['GET', '/v1/projects/linked/index'],
      ['GET', '/v1/projects/linked/files/PROJECT?part=full'],
      ['GET', '/v1/projects/linked/timeline'],
      ['GET', '/v1/projects/linked/brief?budget=500'],
      ['POST', '/v1/projects/linked/files', { path: 'notes/x.md', content: 'planted' }],
      ['POST', '/v1/record', { action: 'write', agent: 'codex', project: 'linked' }],
    ];
    for (const [method, pathname, body] of calls) {
      const answer = await t.request(method, pathname, { body });
      assert.deepEqual([answer.status, answer.json.error], [400, 'bad_request'], `${method} ${pathname}`);
      assert.ok(!answer.text.includes('secret'), pathname);
    }
    assert.deepEqual(readdirSync(join(outside, 'notes')), []);
    assert.equal(readFileSync(join(outside, 'PROJECT.md'), 'utf8').includes('secret'), true);
    assert.ok(!(await t.request('GET', '/v1/backup/plan')).json.items.some((item) => item.project === 'linked'));
  } finally {
    await t.close();
  }
});

test('a link at .engine, at its timeline log or at an engine file is refused for reads and writes, and its target is left alone', async () => {
  const t = await startTestEngine();
  try {
    const { mkdirSync, writeFileSync, readFileSync, rmSync, symlinkSync } = await import('node:fs');
    const { join } = await import('node:path');
    const outside = join(t.base, 'home');
    mkdirSync(outside);
    const cases = [
      ['the .engine folder', '.engine', outside],
      ['the timeline log', join('.engine', 'timeline.jsonl'), join(outside, 'timeline.jsonl')],
      ['an engine file', 'STATUS.md', join(outside, 'STATUS.md')],
    ];
    for (const [name, link, target] of cases) {
      const slug = (await t.request('POST', '/v1/projects', { body: { title: `Linked ${name}` } })).json.slug;
      const dir = join(t.root, 'projects', slug);
      writeFileSync(join(outside, 'timeline.jsonl'), 'outside text\n');
      writeFileSync(join(outside, 'STATUS.md'), 'outside text\n');
      rmSync(join(dir, link), { recursive: true, force: true });
      symlinkSync(target, join(dir, link));

      const save = await t.request('POST', `/v1/projects/${slug}/files`, { body: { path: 'notes/x.md', content: '# $(touch pwned)\n' } });
      assert.deepEqual([save.status, save.json.error], [400, 'bad_request'], name);
      const recorded = await t.request('POST', '/v1/record', { body: { action: 'session', tool: 'session_start', agent: 'codex', project: slug } });
      assert.deepEqual([recorded.status, recorded.json.error], [400, 'bad_request'], name);
      const reads = [`/v1/projects/${slug}/timeline`, `/v1/projects/${slug}/files/STATUS?part=full`, '/v1/changes?since=2000-01-01T00:00:00Z'];
      for (const pathname of reads) {
        const answer = await t.request('GET', pathname);
        assert.ok([200, 400, 404].includes(answer.status), `${name}: ${pathname} gave ${answer.status}`);
        assert.ok(!answer.text.includes('outside text'), `${name}: ${pathname}`);
      }
      assert.equal(readFileSync(join(outside, 'timeline.jsonl'), 'utf8'), 'outside text\n', name);
      assert.equal(readFileSync(join(outside, 'STATUS.md'), 'utf8'), 'outside text\n', name);
      rmSync(join(dir, link));
    }
  } finally {
    await t.close();
  }
});

test('the drive going away in the middle of a change answers drive_missing and makes no folder of the data root again', async () => {
  const { rmSync, existsSync } = await import('node:fs');
  for (const step of ['write tasks/T-001.md', 'append', 'commit']) {
    let unplug = null;
    const t = await startTestEngine({ reached: async (...at) => { if (at.join(' ') === unplug) rmSync(t.root, { recursive: true, force: true }); } });
    try {
      const slug = (await t.request('POST', '/v1/projects', { body: { title: 'Unplugged', plan: '## One\n- Write it' } })).json.slug;
      unplug = step;
      const finished = await t.request('POST', `/v1/projects/${slug}/tasks/T-001/finish`, { body: { how_built: 'By hand' } });
      assert.deepEqual([finished.status, finished.json.error], [503, 'drive_missing'], step);
      assert.equal(existsSync(t.root), false, `${step}: nothing made in its place`);
    } finally {
      await t.close();
    }
  }
});
