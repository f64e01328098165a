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
