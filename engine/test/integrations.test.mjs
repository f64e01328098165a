import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startTestEngine, tempDir, manualClock } from './helpers.mjs';
import { createPairing, MAX_COUNTED_ORIGINS } from '../lib/pairing.mjs';

test('connections: the five clients, detection by settings folder, and no settings file touched', async () => {
  const home = tempDir('qt-home-');
  fs.mkdirSync(path.join(home, '.claude'));
  fs.writeFileSync(path.join(home, '.claude', 'settings.json'), '{"mine":true}');
  const t = await startTestEngine({ env: { HOME: home } });
  try {
    const list = (await t.request('GET', '/v1/connections')).json.connections;
    assert.deepEqual(list.map((c) => [c.client, c.detected, c.registered]), [
      ['claude_code', true, false], ['codex', false, false], ['claude_desktop', false, false], ['gemini_cli', false, false], ['vscode', false, false],
    ]);
    const connected = (await t.request('POST', '/v1/connections/claude_code', { body: { hooks: true, access: 'read' } })).json;
    assert.equal(connected.connected, true);
    assert.equal(connected.client, 'claude_code');
    assert.deepEqual(Object.keys(connected.status).sort(), ['hooks', 'label', 'restart']);
    assert.deepEqual(connected.backups, []);
    const entry = (await t.request('GET', '/v1/connections')).json.connections[0];
    assert.deepEqual(entry, { client: 'claude_code', label: 'Claude Code', registered: true, script_exists: true, automatic_capture: true, hooks: true, detected: true, access: 'read' });
    // A caller that names the read-only client may not write.
    const refused = await t.request('POST', '/v1/projects', { body: { title: 'X' }, headers: { 'x-quillanthorpe-client': 'claude_code' } });
    assert.equal(refused.status, 403);
    assert.equal(refused.json.error, 'forbidden');
    assert.deepEqual((await t.request('DELETE', '/v1/connections/claude_code')).json, { connected: false, client: 'claude_code' });
    assert.equal((await t.request('POST', '/v1/connections/notepad', { body: {} })).status, 404);
    assert.equal((await t.request('POST', '/v1/connections/codex', { body: { access: 'admin' } })).status, 400);
    assert.deepEqual(fs.readdirSync(path.join(home, '.claude')), ['settings.json']);
    assert.equal(fs.readFileSync(path.join(home, '.claude', 'settings.json'), 'utf8'), '{"mine":true}');
    assert.deepEqual(fs.readdirSync(home).sort(), ['.claude']);
  } finally {
    await t.close();
  }
});

test('connections: clients are found in the user folder, USERPROFILE before HOME, settings under APPDATA or .config', async () => {
  const profile = tempDir('qt-profile-');
  const home = tempDir('qt-home-');
  const appData = tempDir('qt-appdata-');
  fs.mkdirSync(path.join(profile, '.codex'));
  fs.mkdirSync(path.join(home, '.gemini'));
  fs.mkdirSync(path.join(home, '.config', 'Code'), { recursive: true });
  fs.mkdirSync(path.join(appData, 'Claude'));
  const cases = [
    ['USERPROFILE wins over HOME', { USERPROFILE: profile, HOME: home }, ['codex']],
    ['an empty USERPROFILE counts as unset', { USERPROFILE: '', HOME: home }, ['gemini_cli', 'vscode']],
    ['APPDATA holds the desktop apps', { HOME: home, APPDATA: appData }, ['claude_desktop', 'gemini_cli']],
  ];
  for (const [name, env, found] of cases) {
    const t = await startTestEngine({ env });
    try {
      const list = (await t.request('GET', '/v1/connections')).json.connections;
      assert.deepEqual(list.filter((c) => c.detected).map((c) => c.client), found, name);
    } finally {
      await t.close();
    }
  }
});

test('capture: the shell marker, pausing for minutes, resuming, and the end of a timed pause', async () => {
  const clock = manualClock(Date.parse('2026-05-01T10:00:00Z'));
  const t = await startTestEngine({ clock });
  try {
    const marker = path.join(t.root, '.quillanthorpe', 'capture_paused.json');
    assert.deepEqual((await t.request('GET', '/v1/capture')).json, { paused: false, until: null });
    fs.writeFileSync(marker, '{"until":null}\n');
    assert.deepEqual((await t.request('GET', '/v1/capture')).json, { paused: true, until: null });
    assert.deepEqual((await t.request('POST', '/v1/capture', { body: { paused: false } })).json, { paused: false, until: null });
    assert.ok(!fs.existsSync(marker));
    const paused = (await t.request('POST', '/v1/capture', { body: { paused: true, minutes: 60 } })).json;
    assert.deepEqual(paused, { paused: true, until: '2026-05-01T11:00:00.000Z' });
    assert.deepEqual(JSON.parse(fs.readFileSync(marker, 'utf8')), { until: '2026-05-01T11:00:00.000Z' });
    clock.advance(61 * 60000);
    assert.deepEqual((await t.request('GET', '/v1/capture')).json, { paused: false, until: null });
    assert.equal((await t.request('POST', '/v1/capture', { body: { paused: 'yes' } })).status, 400);
  } finally {
    await t.close();
  }
});

test('pairing: a single-use code that expires, the device list with origins, and unpairing', async () => {
  const clock = manualClock();
  const t = await startTestEngine({ clock });
  const browser = 'http://192.168.1.20:5173';
  try {
    const code = (await t.request('POST', '/v1/pair/code')).json;
    assert.match(code.display, /^[A-Z0-9]{4}-[A-Z0-9]{4}$/);
    assert.ok(Date.parse(code.expires_at) - clock.now().getTime() <= 10 * 60000);
    assert.deepEqual(code.origins, [`http://127.0.0.1:${t.engine.port}`, `http://localhost:${t.engine.port}`]);
    assert.equal((await t.request('GET', '/v1/health', { headers: { origin: browser } })).status, 403);

    const redeem = (body) => t.request('POST', '/v1/pair/redeem', { body, auth: null, headers: { origin: browser } });
    const redeemed = await redeem({ code: code.display });
    assert.equal(redeemed.status, 200);
    assert.match(redeemed.json.token, /^qt_/);
    assert.equal((await redeem({ code: code.display })).status, 403);
    const answer = await t.request('GET', '/v1/health', { auth: redeemed.json.token, headers: { origin: browser } });
    assert.equal(answer.status, 200);
    assert.equal(answer.headers['access-control-allow-origin'], browser);
    assert.equal((await t.request('GET', '/v1/health', { auth: redeemed.json.token, headers: { origin: 'http://other.example' } })).status, 403);
    assert.equal((await t.request('POST', '/v1/pair/code', { auth: redeemed.json.token, headers: { origin: browser } })).status, 403);

    const devices = (await t.request('GET', '/v1/pair/devices')).json;
    assert.deepEqual(devices.origins, code.origins);
    assert.deepEqual(devices.devices.map((d) => d.origin), [browser]);
    assert.equal((await t.request('DELETE', `/v1/pair/devices/${devices.devices[0].id}`)).status, 200);
    assert.equal((await t.request('GET', '/v1/health', { auth: redeemed.json.token, headers: { origin: browser } })).status, 403);

    const late = (await t.request('POST', '/v1/pair/code')).json;
    clock.advance(11 * 60000);
    assert.equal((await redeem({ code: late.display })).status, 403);
    for (let i = 0; i < 5; i += 1) await redeem({ code: 'WRONG-CODE' });
    assert.equal((await redeem({ code: 'WRONG-CODE' })).json.error, 'rate_limited');
  } finally {
    await t.close();
  }
});

test('pairing: requests a foreign page can send without a JSON body never count, and wrong codes lock out only their origin', async () => {
  const t = await startTestEngine();
  const page = 'http://evil.example';
  const browser = 'http://192.168.1.20:5173';
  const redeem = (origin, options) => t.request('POST', '/v1/pair/redeem', { auth: null, headers: { origin, ...options.headers }, ...options });
  try {
    // What fetch(…, {method: 'POST', mode: 'no-cors'}) can send: no body, or a text body.
    for (let i = 0; i < 6; i += 1) {
      assert.equal((await redeem(page, {})).status, 400);
      assert.equal((await redeem(page, { raw: '{"code":"AAAA-AAAA"}', headers: { 'content-type': 'text/plain' } })).status, 415);
    }
    const code = (await t.request('POST', '/v1/pair/code')).json.display;
    assert.equal((await redeem(browser, { body: { code } })).status, 200);

    for (let i = 0; i < 5; i += 1) assert.equal((await redeem(page, { body: { code: 'WRONG-CODE' } })).status, 403);
    const next = (await t.request('POST', '/v1/pair/code')).json.display;
    assert.equal((await redeem(page, { body: { code: next } })).json.error, 'rate_limited');
    assert.equal((await redeem(browser, { body: { code: next } })).status, 200, 'another origin still pairs');
  } finally {
    await t.close();
  }
});

test('pairing: wrong codes are counted for a bounded number of origins, each count for its minute', async () => {
  const clock = manualClock();
  const pairing = createPairing({ state: { read: async () => ({ devices: [] }), update: async () => {} }, clock });
  const wrong = (origin) => pairing.redeem('WRONG-CODE', origin).then(() => 'paired', (error) => error.code);
  for (let i = 0; i < MAX_COUNTED_ORIGINS * 3; i += 1) assert.equal(await wrong(`http://flood-${i}.example`), 'forbidden');
  assert.equal(pairing.countedOrigins, MAX_COUNTED_ORIGINS);
  for (let i = 0; i < 5; i += 1) await wrong('http://page.example');
  assert.equal(await wrong('http://page.example'), 'rate_limited');
  clock.advance(60000);
  assert.equal(await wrong('http://page.example'), 'forbidden', 'a new minute, a new count');
  assert.equal(pairing.countedOrigins, 1, 'the counts whose minute ended are gone');
});
