// Starts the engine stand-in on a free port with a root and app-data folder of
// its own under a temporary directory, for browser flows and benchmarks.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, readFile, rm } from 'node:fs/promises';
import { createServer, connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const REPO = fileURLToPath(new URL('../../../', import.meta.url));
export const ENGINE_SCRIPT = join(REPO, 'engine', 'quillanthorpe.mjs');
const DIST_INDEX = join(REPO, 'dist', 'index.html');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

/** True when a TCP connection to 127.0.0.1:<port> is accepted within 300 ms. */
export function accepts(port) {
  return new Promise((resolve) => {
    const socket = connect({ host: '127.0.0.1', port });
    socket.setTimeout(300);
    const done = (ok) => {
      socket.destroy();
      resolve(ok);
    };
    socket.once('connect', () => done(true));
    socket.once('error', () => done(false));
    socket.once('timeout', () => done(false));
  });
}

/** Runs the engine script to completion; rejects with its output when it fails. */
function runEngine(args, env) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [ENGINE_SCRIPT, ...args], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    child.stdout.on('data', (chunk) => (output += chunk));
    child.stderr.on('data', (chunk) => (output += chunk));
    child.once('error', reject);
    child.once('exit', (code) =>
      code === 0 ? resolve(output) : reject(new Error(`engine ${args[0]} exited with ${code}: ${output.trim()}`)),
    );
  });
}

async function readToken(root, deadline) {
  const file = join(root, '.quillanthorpe', 'local_token');
  for (;;) {
    const text = await readFile(file, 'utf8').catch(() => '');
    if (text.trim()) return text.trim();
    if (Date.now() > deadline) throw new Error(`no token in ${file}`);
    await sleep(50);
  }
}

/**
 * A running engine stand-in: `init --root <root> --locator`, then `serve` on a free
 * port, with QUILLANTHORPE_ROOT, LOCALAPPDATA and USERPROFILE inside a temporary folder.
 */
export async function startEngine({ requireDist = true } = {}) {
  if (!existsSync(ENGINE_SCRIPT)) throw new Error(`engine stand-in missing: ${ENGINE_SCRIPT}`);
  if (requireDist && !existsSync(DIST_INDEX)) throw new Error('dist/ is not built: run `npm run build` in web/ first');
  const dir = await mkdtemp(join(tmpdir(), 'vq-engine-'));
  const root = join(dir, 'Quillanthorpe');
  const env = {
    ...process.env,
    QUILLANTHORPE_ROOT: root,
    LOCALAPPDATA: join(dir, 'local'),
    USERPROFILE: join(dir, 'profile'),
  };
  await mkdir(env.LOCALAPPDATA, { recursive: true });
  await mkdir(env.USERPROFILE, { recursive: true });
  await runEngine(['init', '--root', root, '--locator'], env);

  const port = await freePort();
  const child = spawn(process.execPath, [ENGINE_SCRIPT, 'serve', '--port', String(port)], {
    env,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));
  const exited = new Promise((resolve) => child.once('exit', resolve));

  const deadline = Date.now() + 15_000;
  while (!(await accepts(port))) {
    if (child.exitCode !== null || Date.now() > deadline) {
      child.kill();
      throw new Error(`engine did not start serving on ${port}: ${output.trim()}`);
    }
    await sleep(50);
  }
  const token = await readToken(root, deadline);
  const origin = `http://127.0.0.1:${port}`;

  return {
    dir,
    root,
    env,
    port,
    origin,
    token,
    /** The page address the desktop shell opens, token fragment included. */
    appUrl: `${origin}/app/#token=${encodeURIComponent(token)}`,
    output: () => output,
    /** One request to the engine's API with the bearer token; resolves with the parsed answer. */
    async api(method, path, body) {
      const headers = { authorization: `Bearer ${token}` };
      if (body !== undefined) headers['content-type'] = 'application/json';
      const response = await fetch(`${origin}/v1${path}`, {
        method,
        headers,
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      const text = await response.text();
      if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${text}`);
      return text ? JSON.parse(text) : null;
    },
    /**
     * Reports an AI client's action the way its hooks do, through the `record`
     * subcommand: { action, agent, project, file, tool, client }.
     */
    record(action) {
      const args = ['record', '--port', String(port)];
      for (const [name, value] of Object.entries(action)) if (value !== undefined) args.push(`--${name}`, String(value));
      return runEngine(args, env);
    },
    /** Records many actions quickly over HTTP, for benchmarks. */
    pushAction({ action, agent, project, file, tool, client = 'hook' }) {
      return this.api('POST', '/record', { action, agent, project, file_id: file, tool: tool ?? action, client, pid: process.pid });
    },
    async stop() {
      if (child.exitCode === null) {
        child.kill('SIGTERM');
        const killer = setTimeout(() => child.kill('SIGKILL'), 3000);
        await exited;
        clearTimeout(killer);
      }
      await rm(dir, { recursive: true, force: true });
    },
  };
}
