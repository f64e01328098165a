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

/** A raw request that sends its headers and one byte of a longer body, then stalls. */
function stalledBody(port, pathname, headers = {}) {
  const socket = net.connect(port, '127.0.0.1');
  let text = '';
  const lines = [`POST ${pathname} HTTP/1.1`, `Host: 127.0.0.1:${port}`, 'Content-Type: application/json', 'Content-Length: 100', ...Object.entries(headers).map(([k, v]) => `${k}: ${v}`)];
  socket.write(`${lines.join('\r\n')}\r\n\r\n{`);
  socket.setEncoding('utf8');
  socket.on('data', (chunk) => { text += chunk; });
  socket.on('error', () => {});
  const closed = new Promise((resolve) => socket.on('close', () => resolve(text)));
  return { closed, destroy: () => socket.destroy() };
}

test('callers without the token cannot take the capacity, and a stalled body is cut off at its deadline', async () => {
  const t = await startTestEngine({ bodyTimeoutMs: 2000 });
  const stalled = [];
  try {
    for (let i = 0; i < 70; i += 1) stalled.push(stalledBody(t.engine.port, '/v1/pair/redeem', { Origin: 'http://evil.example' }));
    await new Promise((resolve) => setTimeout(resolve, 100));
    const started = Date.now();
    const list = await t.request('GET', '/v1/projects');
    const created = await t.request('POST', '/v1/projects', { body: { title: 'Still mine' } });
    assert.deepEqual([list.status, created.status], [200, 201]);
    assert.ok(Date.now() - started < 1500, 'authorised requests did not wait for the stalled bodies to time out');

    const answers = await Promise.all(stalled.map((s) => s.closed));
    const statuses = answers.map((text) => Number(/^HTTP\/1\.1 (\d+)/.exec(text)?.[1]));
    assert.ok(statuses.every((status) => status === 408 || status === 503), statuses.join(' '));
    assert.ok(statuses.includes(408) && statuses.includes(503));
    assert.match(answers.find((text) => text.startsWith('HTTP/1.1 408')), /"error":"timeout"/);

    const mine = stalledBody(t.engine.port, '/v1/projects', { Authorization: `Bearer ${t.token}` });
    assert.match(await mine.closed, /^HTTP\/1\.1 408/);
  } finally {
    for (const s of stalled) s.destroy();
    await t.close();
  }
});
