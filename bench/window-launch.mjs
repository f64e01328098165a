// Benchmark: start-up of the desktop shell against Chromium in app mode, both
// opening the engine's page with the token hand-over, with the engine already
// running; and the memory of each once the page has loaded.
//
//   xvfb-run -a dbus-run-session -- node bench/window-launch.mjs [--rounds 5]
//
// "Signed in" is the moment the engine answers the page's first authorised API
// request (its log line "GET /v1/... 200"), which the page sends once it has
// booted with the token. Memory is the sum over the program's whole process
// tree (the shell with WebKit's web and network processes; Chromium with its
// zygote, renderer and GPU processes), as resident set (RSS) and as
// proportional set (PSS, shared pages split between processes), read from /proc
// two seconds after signing in.
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { mkdtemp, mkdir, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const REPO = fileURLToPath(new URL('../', import.meta.url));
const ENGINE = join(REPO, 'engine', 'quillanthorpe.mjs');
const PORT = 47821;
const { values } = parseArgs({
  options: {
    rounds: { type: 'string', default: '5' },
    shell: { type: 'string', default: join(REPO, 'build', 'velmo-quillanthorpe') },
    chromium: { type: 'string', default: '/usr/bin/chromium' },
  },
});
const ROUNDS = Number(values.rounds);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// True when nothing listens on the port: we can take it ourselves.
function portFree(port) {
  return new Promise((resolve) => {
    const server = createServer();
    server.once('error', () => resolve(false));
    server.listen(port, '127.0.0.1', () => server.close(() => resolve(true)));
  });
}

function run(args, env) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [ENGINE, ...args], { env, stdio: 'ignore' });
    child.once('exit', (code) => (code === 0 ? resolve() : reject(new Error(`engine ${args[0]}: ${code}`))));
  });
}

// Every process below `pid`, itself included.
function tree(pid) {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {}
  }
  const found = [pid];
  for (let i = 0; i < found.length; ++i)
    for (const [child, parent] of parents) if (parent === found[i]) found.push(child);
  return found;
}

function memory(pid) {
  let rss = 0;
  let pss = 0;
  for (const member of tree(pid)) {
    try {
      const rollup = readFileSync(`/proc/${member}/smaps_rollup`, 'utf8');
      rss += Number(/^Rss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
      pss += Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
    } catch {}
  }
  return { rss_mib: rss / 1024, pss_mib: pss / 1024 };
}

function stop(pid) {
  for (const member of tree(pid).reverse()) {
    try {
      process.kill(member, 'SIGKILL');
    } catch {}
  }
}

async function main() {
  if (!existsSync(values.shell)) throw new Error(`build the shell first: ${values.shell}`);
  if (!(await portFree(PORT))) throw new Error(`127.0.0.1:${PORT} is taken: stop the running engine first`);
  const dir = await mkdtemp(join(tmpdir(), 'vq-bench-'));
  const root = join(dir, 'root');
  const env = { ...process.env, QUILLANTHORPE_ROOT: root, LOCALAPPDATA: join(dir, 'local'), USERPROFILE: join(dir, 'home') };
  await mkdir(env.LOCALAPPDATA, { recursive: true });
  await run(['init', '--root', root], env);
  const token = readFileSync(join(root, '.quillanthorpe', 'local_token'), 'utf8').trim();

  const engine = spawn(process.execPath, [ENGINE, 'serve', '--port', String(PORT)], { env, stdio: ['ignore', 'pipe', 'inherit'] });
  let log = '';
  engine.stdout.on('data', (chunk) => (log += chunk));
  while (!/engine listening/.test(log)) await sleep(20);

  const signedIn = (from) => /^GET \/v1\/(?!health)\S* 200/m.test(log.slice(from));

  async function launch(kind, round) {
    const home = join(dir, `${kind}-${round}`);
    await mkdir(join(home, 'run'), { recursive: true, mode: 0o700 });
    const childEnv = {
      ...env,
      XDG_RUNTIME_DIR: join(home, 'run'),
      XDG_CACHE_HOME: join(home, 'cache'),
      XDG_CONFIG_HOME: join(home, 'config'),
      XDG_DATA_HOME: join(home, 'data'),
    };
    const url = `http://127.0.0.1:${PORT}/app/#token=${encodeURIComponent(token)}`;
    const [program, args] =
      kind === 'shell'
        ? [values.shell, []]
        : [values.chromium, [`--app=${url}`, `--user-data-dir=${join(home, 'profile')}`, '--no-first-run', '--no-default-browser-check', '--disable-gpu',
          // Chromium refuses to start its sandbox as root (CI containers).
          ...(process.getuid() === 0 ? ['--no-sandbox'] : [])]];
    const from = log.length;
    const started = performance.now();
    const child = spawn(program, args, { env: childEnv, stdio: 'ignore' });
    const deadline = started + 60_000;
    while (!signedIn(from)) {
      if (performance.now() > deadline || child.exitCode !== null) throw new Error(`${kind} did not sign in`);
      await sleep(5);
    }
    const ms = performance.now() - started;
    await sleep(2000);
    const used = memory(child.pid);
    stop(child.pid);
    await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.once('exit', resolve)));
    return { ms, ...used };
  }

  const results = { shell: [], chromium: [] };
  for (let round = 0; round < ROUNDS; ++round)
    for (const kind of ['shell', 'chromium']) results[kind].push(await launch(kind, round));

  const median = (list, key) => {
    const sorted = list.map((r) => r[key]).sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
  };
  const summary = {};
  for (const kind of ['shell', 'chromium'])
    summary[kind] = { signed_in_ms: median(results[kind], 'ms'), rss_mib: median(results[kind], 'rss_mib'), pss_mib: median(results[kind], 'pss_mib') };
  summary.ratio_signed_in = summary.shell.signed_in_ms / summary.chromium.signed_in_ms;
  summary.ratio_rss = summary.shell.rss_mib / summary.chromium.rss_mib;
  summary.ratio_pss = summary.shell.pss_mib / summary.chromium.pss_mib;
  console.log(JSON.stringify({ rounds: ROUNDS, ...summary }, null, 2));

  engine.kill();
  await rm(dir, { recursive: true, force: true });
}

main().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
