// A real engine on a free port over a temporary root, and a raw HTTP client
// that can set any header (Host included).
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { startEngine } from '../server.mjs';
import { setupRoot } from '../lib/setup.mjs';

export function tempDir(prefix = 'qt-engine-') {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

/** A clock that tests move by hand; starts at the real time. */
export function manualClock(start = Date.now()) {
  let now = start;
  return { now: () => new Date(now), advance: (ms) => { now += ms; } };
}

export async function startTestEngine({ heartbeatMs = 15000, clock, root, env, limits, reached } = {}) {
  const base = tempDir();
  const dataRoot = root ?? path.join(base, 'root');
  const webDir = path.join(base, 'dist');
  fs.mkdirSync(path.join(webDir, 'assets'), { recursive: true });
  fs.writeFileSync(path.join(webDir, 'index.html'), '<!doctype html><div id="root"></div>');
  fs.writeFileSync(path.join(webDir, 'assets', 'app.js'), 'console.log(1)');
  const token = await setupRoot(dataRoot);
  const log = process.env.QT_TEST_LOG ? (line) => console.error(line) : () => {};
  const engine = await startEngine({ root: dataRoot, port: 0, webDir, heartbeatMs, clock, log, env, limits, reached });
  const host = `127.0.0.1:${engine.port}`;

  function request(method, pathname, { body, headers = {}, auth = token, raw } = {}) {
    const sent = raw ?? (body === undefined ? undefined : JSON.stringify(body));
    const allHeaders = { host, ...headers };
    if (auth) allHeaders.authorization = `Bearer ${auth}`;
    if (sent !== undefined) {
      allHeaders['content-type'] ??= 'application/json';
      allHeaders['content-length'] = Buffer.byteLength(sent);
    }
    return new Promise((resolve, reject) => {
      const req = http.request({ host: '127.0.0.1', port: engine.port, path: pathname, method, headers: allHeaders }, (res) => {
        let text = '';
        res.setEncoding('utf8');
        res.on('data', (chunk) => { text += chunk; });
        res.on('end', () => {
          let json = null;
          try { json = JSON.parse(text); } catch { /* not JSON */ }
          resolve({ status: res.statusCode, headers: res.headers, text, json });
        });
      });
      req.on('error', reject);
      req.end(sent);
    });
  }

  /** Opens the event stream; `events` fills as they arrive. */
  function stream(query = `?token=${encodeURIComponent(token)}`) {
    const events = [];
    const waiters = [];
    let req;
    const ready = new Promise((resolve, reject) => {
      req = http.get({ host: '127.0.0.1', port: engine.port, path: `/v1/events${query}`, headers: { host } }, (res) => {
        resolve(res);
        let buffer = '';
        res.setEncoding('utf8');
        res.on('data', (chunk) => {
          buffer += chunk;
          let cut;
          while ((cut = buffer.indexOf('\n\n')) >= 0) {
            const block = buffer.slice(0, cut);
            buffer = buffer.slice(cut + 2);
            const name = /^event: (.*)$/m.exec(block)?.[1];
            const data = /^data: (.*)$/m.exec(block)?.[1];
            events.push({ name, data: data === undefined ? undefined : JSON.parse(data), at: Date.now() });
            for (const waiter of waiters.splice(0)) waiter();
          }
        });
      });
      req.on('error', reject);
    });
    async function next(predicate, timeoutMs = 3000) {
      const deadline = Date.now() + timeoutMs;
      for (;;) {
        const found = events.find(predicate);
        if (found) return found;
        if (Date.now() > deadline) throw new Error('no such event arrived');
        await new Promise((resolve) => {
          waiters.push(resolve);
          setTimeout(resolve, 50);
        });
      }
    }
    return { ready, events, next, close: () => req.destroy() };
  }

  return { engine, root: dataRoot, base, token, host, request, stream, close: () => engine.close() };
}
