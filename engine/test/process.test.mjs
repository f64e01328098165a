import test from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseLocator } from '../lib/locations.mjs';
import { tempDir } from './helpers.mjs';

const script = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'quillanthorpe.mjs');

function run(args, env) {
  return spawnSync(process.execPath, [script, ...args], { env: { ...process.env, ...env }, encoding: 'utf8' });
}

function serve(env) {
  const child = spawn(process.execPath, [script, 'serve', '--port', '0'], { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  const port = new Promise((resolve, reject) => {
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const match = /listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(out);
      if (match) resolve(Number(match[1]));
    });
    child.on('exit', (code) => reject(new Error(`serve exited with ${code}`)));
  });
  return { child, port, output: () => out };
}

function get(port, pathname, token) {
  return new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port, path: pathname, headers: token ? { authorization: `Bearer ${token}` } : {} }, (res) => {
      let text = '';
      res.on('data', (chunk) => { text += chunk; });
      res.on('end', () => resolve({ status: res.statusCode, text }));
    }).on('error', reject);
  });
}

test('init sets up a root, records it in the locator and keeps token and data when run again', () => {
  const dir = tempDir();
  const root = path.join(dir, 'data root');
  const env = { LOCALAPPDATA: path.join(dir, 'local'), QUILLANTHORPE_LOCATOR: undefined };
  delete env.QUILLANTHORPE_LOCATOR;
  const first = run(['init', '--root', root, '--locator'], env);
  assert.equal(first.status, 0, first.stderr);
  const tokenFile = path.join(root, '.quillanthorpe', 'local_token');
  const token = fs.readFileSync(tokenFile, 'utf8').trim();
  assert.match(token, /^qt_[A-Za-z0-9_-]{43}$/);
  assert.equal(fs.statSync(tokenFile).mode & 0o777, 0o600);
  assert.ok(fs.existsSync(path.join(root, 'config.toml')));
  const locator = fs.readFileSync(path.join(dir, 'local', 'VelmoQuillanthorpe', 'locator.toml'), 'utf8');
  assert.equal(parseLocator(locator), root);

  fs.writeFileSync(path.join(root, 'config.toml'), 'remote_base = "/kept"\n');
  const second = run(['init', '--root', root, '--locator'], env);
  assert.equal(second.status, 0, second.stderr);
  assert.equal(fs.readFileSync(tokenFile, 'utf8').trim(), token);
  assert.equal(fs.readFileSync(path.join(root, 'config.toml'), 'utf8'), 'remote_base = "/kept"\n');
});

test('init fails with a plain reason when the root cannot be made', () => {
  const dir = tempDir();
  fs.writeFileSync(path.join(dir, 'file'), '');
  const result = run(['init', '--root', path.join(dir, 'file', 'root')], {});
  assert.notEqual(result.status, 0);
  assert.match(result.stderr, /Could not set up/);
  assert.equal(run(['init'], {}).status, 1);
});

test('serve answers health with the token, never logs it, and keeps the data across a restart', async () => {
  const dir = tempDir();
  const root = path.join(dir, 'root');
  assert.equal(run(['init', '--root', root], {}).status, 0);
  const token = fs.readFileSync(path.join(root, '.quillanthorpe', 'local_token'), 'utf8').trim();
  const env = { QUILLANTHORPE_ROOT: root };
  let engine = serve(env);
  try {
    const port = await engine.port;
    assert.equal((await get(port, '/v1/health')).status, 401);
    const health = await get(port, '/v1/health', token);
    assert.equal(health.status, 200);
    assert.deepEqual(JSON.parse(health.text).checks[0], { name: 'root', ok: true, detail: root });
    fs.writeFileSync(path.join(root, 'projects', 'marker.txt'), 'still here');
  } finally {
    engine.child.kill('SIGTERM');
    await new Promise((resolve) => engine.child.once('exit', resolve));
  }
  assert.ok(!engine.output().includes(token));
  engine = serve(env);
  try {
    const port = await engine.port;
    assert.equal((await get(port, '/v1/health', token)).status, 200);
    assert.equal(fs.readFileSync(path.join(root, 'projects', 'marker.txt'), 'utf8'), 'still here');
  } finally {
    engine.child.kill('SIGTERM');
    await new Promise((resolve) => engine.child.once('exit', resolve));
  }
});

test('serve sets up a named root whose folder can be made, and leaves one on a missing drive alone', async () => {
  const { startEngine } = await import('../server.mjs');
  const dir = tempDir();
  const fresh = path.join(dir, 'fresh');
  const offline = path.join(dir, 'unplugged', 'Quillanthorpe');
  for (const [root, made] of [[fresh, true], [offline, false]]) {
    const engine = await startEngine({ root, port: 0, webDir: dir, log: () => {} });
    try {
      assert.equal(fs.existsSync(path.join(root, '.quillanthorpe', 'local_token')), made, root);
      assert.equal(fs.existsSync(path.join(dir, 'unplugged')), false, 'the missing drive stays missing');
    } finally {
      await engine.close();
    }
  }
});
