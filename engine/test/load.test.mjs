import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { startTestEngine } from './helpers.mjs';
import { createLimiter } from '../lib/limiter.mjs';

test('under load every request is served in turn, and health is never held back', async () => {
  const t = await startTestEngine();
  try {
    const slug = (await t.request('POST', '/v1/projects', { body: { title: 'Busy' } })).json.slug;
    const notes = path.join(t.root, 'projects', slug, 'notes');
    fs.mkdirSync(notes);
    for (let i = 0; i < 60; i += 1) fs.writeFileSync(path.join(notes, `n${i}.md`), `---\nid: N-${i}\ntitle: Note ${i}\n---\nText.\n`);
    await t.engine.ctx.store.caughtUp(slug);
    const index = Array.from({ length: 200 }, () => t.request('GET', `/v1/projects/${slug}/index?detail=1&limit=200`));
    const health = t.request('GET', '/v1/health');
    const answers = await Promise.all([...index, health]);
    assert.deepEqual([...new Set(answers.map((answer) => answer.status))], [200]);
    assert.equal((await health).json.checks[0].ok, true);
  } finally {
    await t.close();
  }
});

test('the limiter hands places on in order, bounds its queue and the wait, then refuses with 503', async () => {
  const limiter = createLimiter({ max: 1, maxWaiting: 1, waitMs: 80 });
  let release;
  const first = limiter.run(() => new Promise((resolve) => { release = resolve; }));
  const second = limiter.run(async () => 'second ran');
  const third = limiter.run(async () => 'third ran').catch((error) => error);
  assert.deepEqual([(await third).status, (await third).code], [503, 'rate_limited'], 'the queue is full');
  const timedOut = await second.catch((error) => error);
  assert.equal(timedOut.status, 503, 'waited too long');
  const fourth = limiter.run(async () => 'fourth ran');
  release('first ran');
  assert.deepEqual(await Promise.all([first, fourth]), ['first ran', 'fourth ran']);
  assert.deepEqual([limiter.running, limiter.waiting], [0, 0]);
});

/** A raw connection that sends the text given, then waits; `closed` resolves with what came back. */
function rawConnection(port, text = '') {
  const socket = net.connect(port, '127.0.0.1');
  let answer = '';
  let isClosed = false;
  socket.setEncoding('utf8');
  socket.write(text);
  const heard = [];
  socket.on('data', (chunk) => {
    answer += chunk;
    for (const waiter of heard.splice(0)) waiter();
  });
  socket.on('error', () => {});
  const closed = new Promise((resolve) => socket.on('close', () => {
    isClosed = true;
    resolve(answer);
  }));
  /** Resolves once what came back matches the pattern. */
  const hears = async (pattern) => {
    while (!pattern.test(answer)) await new Promise((resolve) => heard.push(resolve));
  };
  return { closed, hears, write: (more) => socket.write(more), isClosed: () => isClosed, destroy: () => socket.destroy() };
}

/**
 * A request that sends its headers and one byte of a longer body, then
 * stalls; `accepted` resolves once the server has taken the request in.
 */
function stalledBody(port, pathname, headers = {}) {
  const lines = [`POST ${pathname} HTTP/1.1`, `Host: 127.0.0.1:${port}`, 'Content-Type: application/json', 'Content-Length: 100', 'Expect: 100-continue', ...Object.entries(headers).map(([k, v]) => `${k}: ${v}`)];
  const connection = rawConnection(port, `${lines.join('\r\n')}\r\n\r\n{`);
  return { ...connection, accepted: connection.hears(/^HTTP\/1\.1 100/) };
}

test('a stalled body is cut off at its deadline, with or without the token', async () => {
  const t = await startTestEngine({ limits: { bodyMs: 300 } });
  try {
    for (const [pathname, headers] of [['/v1/pair/redeem', { Origin: 'http://evil.example' }], ['/v1/projects', { Authorization: `Bearer ${t.token}` }]]) {
      const answer = await stalledBody(t.engine.port, pathname, headers).closed;
      assert.match(answer, /HTTP\/1\.1 408/, pathname);
      assert.match(answer, /"error":"timeout"/, pathname);
    }
  } finally {
    await t.close();
  }
});

test('stalled bodies hold no place: pairing goes on beside them, and a paired browser cannot hold the local app back', { timeout: 120000 }, async () => {
  const t = await startTestEngine({ limits: { bodyMs: 60000 } });
  const stalled = [];
  try {
    const browser = 'http://192.168.1.20:5173';
    const codes = [(await t.request('POST', '/v1/pair/code')).json.display, (await t.request('POST', '/v1/pair/code')).json.display];
    const redeem = (code) => t.request('POST', '/v1/pair/redeem', { auth: null, headers: { origin: browser }, body: { code } });
    for (let i = 0; i < 20; i += 1) stalled.push(stalledBody(t.engine.port, '/v1/pair/redeem', { Origin: 'http://evil.example' }));
    await Promise.all(stalled.map((s) => s.accepted));
    const paired = await redeem(codes[0]);
    assert.equal(paired.status, 200, paired.text);

    const device = (await redeem(codes[1])).json.token;
    for (let i = 0; i < 100; i += 1) stalled.push(stalledBody(t.engine.port, '/v1/projects', { Origin: browser, Authorization: `Bearer ${device}` }));
    await Promise.all(stalled.map((s) => s.accepted));
    const list = await t.request('GET', '/v1/projects');
    const created = await t.request('POST', '/v1/projects', { body: { title: 'Still mine' } });
    assert.deepEqual([list.status, created.status], [200, 201]);
    assert.ok(stalled.every((s) => !s.isClosed()), 'answered while every stalled body was still open');
  } finally {
    for (const s of stalled) s.destroy();
    await t.close();
  }
});

test('silent and half-open connections are ended; those without the token are bounded, and never push out a token holder', { timeout: 120000 }, async () => {
  const quick = await startTestEngine({ limits: { headersMs: 200 } });
  try {
    const silent = rawConnection(quick.engine.port);
    const halfOpen = rawConnection(quick.engine.port, `GET /v1/health HTTP/1.1\r\nHost: 127.0.0.1:${quick.engine.port}\r\n`);
    await Promise.all([silent.closed, halfOpen.closed]);
  } finally {
    await quick.close();
  }

  const t = await startTestEngine({ limits: { headersMs: 60000, maxUnproven: 16 } });
  const flood = [];
  try {
    const health = `GET /v1/health HTTP/1.1\r\nHost: 127.0.0.1:${t.engine.port}\r\nAuthorization: Bearer ${t.token}\r\n\r\n`;
    const mine = rawConnection(t.engine.port, health);
    await mine.hears(/HTTP\/1\.1 200[\s\S]*\r\n\r\n\{/);
    let ended = 0;
    const pushedOut = new Promise((resolve) => {
      for (let i = 0; i < 40; i += 1) {
        const connection = rawConnection(t.engine.port);
        flood.push(connection);
        connection.closed.then(() => {
          ended += 1;
          if (ended === 24) resolve();
        });
      }
    });
    await pushedOut;
    assert.ok(t.engine.connections.unproven <= 16);
    mine.write(health);
    await mine.hears(/HTTP\/1\.1 200[\s\S]*HTTP\/1\.1 200/);
    assert.equal((await t.request('GET', '/v1/projects')).status, 200);
  } finally {
    for (const connection of flood) connection.destroy();
    await t.close();
  }
});
