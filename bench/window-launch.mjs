// Benchmark: start-up and memory of the desktop shell against Chromium in app
// mode and against a bare WebKitGTK window (the floor), all opening the
// engine's page with the token hand-over.
//
//   cmake --build build --target velmo-quillanthorpe bare-window
//   node bench/window-launch.mjs [--rounds 7] [--warmup 1] [--modes software,default]
//
// The script runs itself again inside a private network namespace with its own
// virtual display and session bus, so a busy port 47821 cannot spoil it.
//
// Figures:
// - "signed in": from the launch to the moment the engine answers the page's
//   first authorised API request (its log line "GET /v1/... 200").
// - memory of the whole process tree two seconds later: distinct physical
//   pages (each page counted once however many processes map it, read from
//   /proc/PID/pagemap), PSS (shared pages split between processes) and, for
//   reference only, summed RSS.
// - hand-over: a second launch of the same program while the first runs, from
//   the launch to its exit; `true` beside it is the cost of starting any process.
// - cold start: the shell with no engine running, to signed in.
//
// Conditions are matched: in mode "software" Chromium gets --disable-gpu and
// WebKit WEBKIT_DISABLE_DMABUF_RENDERER=1; in mode "default" neither gets
// anything (a user's setting of that variable is removed). Each round runs
// every program in each mode, the order rotated from round to round; the
// warm-up rounds are not counted. Ratios are taken pair by pair within a
// round, then summarised as min / median / max.
import { spawn } from 'node:child_process';
import { closeSync, existsSync, openSync, readFileSync, readSync, renameSync, symlinkSync } from 'node:fs';
import { mkdtemp, mkdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { ENGINE_PORT as PORT, atExit, enterPrivateDisplay, exited, killTree, portOpen, processesWithEnvironment, sleep, summary, track, tree } from './support/processes.mjs';

const REPO = fileURLToPath(new URL('../', import.meta.url));
const ENGINE = join(REPO, 'engine', 'quillanthorpe.mjs');
const { values } = parseArgs({
  options: {
    rounds: { type: 'string', default: '7' },
    warmup: { type: 'string', default: '1' },
    modes: { type: 'string', default: 'software,default' },
    kinds: { type: 'string', default: 'shell,chromium,bare,bare-blank' },
    'cold-rounds': { type: 'string', default: '5' },
    shell: { type: 'string', default: join(REPO, 'build', 'velmo-quillanthorpe') },
    // Another build of the shell (with its bundle beside it), measured as
    // "shell-before" in the same rounds: a change against its base.
    'shell-before': { type: 'string' },
    // Another build of the web interface (a dist folder), shown by this shell
    // as "shell-web-before" in the same rounds.
    'web-before': { type: 'string' },
    bare: { type: 'string', default: join(REPO, 'build', 'bench', 'bare-window') },
    chromium: { type: 'string', default: '/usr/bin/chromium' },
    json: { type: 'boolean', default: false },
  },
});
const ROUNDS = Number(values.rounds);
const WARMUP = Number(values.warmup);
const MODES = values.modes.split(',');
const KINDS = [...values.kinds.split(','), ...(values['shell-before'] ? ['shell-before'] : []), ...(values['web-before'] ? ['shell-web-before'] : [])];

enterPrivateDisplay();

let rootEntry = null;
atExit(() => {
  if (rootEntry) for (const pid of processesWithEnvironment(rootEntry)) killTree(pid);
});

// --- memory ----------------------------------------------------------------

const PAGE = 4096;

// Distinct physical pages mapped by any process of the tree, PSS and RSS.
function memory(pid) {
  const frames = new Set();
  let swapped = 0;
  let pss = 0;
  let rss = 0;
  const members = tree(pid);
  for (const member of members) {
    let smaps;
    let fd;
    try {
      smaps = readFileSync(`/proc/${member}/smaps`, 'utf8');
      fd = openSync(`/proc/${member}/pagemap`, 'r');
    } catch {
      continue;
    }
    try {
      for (const block of smaps.split(/\n(?=[0-9a-f]+-[0-9a-f]+ )/)) {
        const range = /^([0-9a-f]+)-([0-9a-f]+) /.exec(block);
        const resident = Number(/^Rss:\s+(\d+)/m.exec(block)?.[1] ?? 0);
        pss += Number(/^Pss:\s+(\d+)/m.exec(block)?.[1] ?? 0);
        rss += resident;
        if (!range || resident === 0) continue;
        const start = parseInt(range[1], 16) / PAGE;
        const end = parseInt(range[2], 16) / PAGE;
        const chunk = Buffer.alloc(Math.min(end - start, 65536) * 8);
        for (let page = start; page < end; page += chunk.length / 8) {
          const bytes = readSync(fd, chunk, 0, Math.min(end - page, chunk.length / 8) * 8, page * 8);
          for (let i = 0; i < bytes; i += 8) {
            const high = chunk.readUInt32LE(i + 4);
            if (high & 0x80000000) frames.add((high & 0x7fffff) * 2 ** 32 + chunk.readUInt32LE(i));
            else if (high & 0x40000000) ++swapped;
          }
        }
      }
    } finally {
      closeSync(fd);
    }
  }
  return { distinct_mib: ((frames.size + swapped) * PAGE) / 2 ** 20, pss_mib: pss / 1024, rss_mib: rss / 1024, processes: members.length };
}

// --- figures ---------------------------------------------------------------

function formatted(stats, digits = 0) {
  return stats ? `${stats.median.toFixed(digits)} (${stats.min.toFixed(digits)}–${stats.max.toFixed(digits)})` : '–';
}

async function main() {
  for (const [name, path] of [['shell', values.shell], ['bare', values.bare], ['shell-before', values['shell-before']]])
    if (KINDS.some((kind) => kind.startsWith(name)) && !existsSync(path)) throw new Error(`build it first: ${path}`);
  if (await portOpen()) throw new Error(`127.0.0.1:${PORT} answers even in a private network`);

  const dir = await mkdtemp(join(tmpdir(), 'vq-bench-'));
  const root = join(dir, 'root');
  rootEntry = `QUILLANTHORPE_ROOT=${root}`;
  const base = { ...process.env, QUILLANTHORPE_ROOT: root, LOCALAPPDATA: join(dir, 'local'), USERPROFILE: join(dir, 'home') };
  delete base.WEBKIT_DISABLE_DMABUF_RENDERER;
  await mkdir(base.LOCALAPPDATA, { recursive: true });
  const init = track(spawn(process.execPath, [ENGINE, 'init', '--root', root], { env: base, stdio: 'ignore' }));
  await exited(init);
  if (init.exitCode !== 0) throw new Error(`engine init: ${init.exitCode}`);
  const token = readFileSync(join(root, '.quillanthorpe', 'local_token'), 'utf8').trim();
  const url = `http://127.0.0.1:${PORT}/app/#token=${encodeURIComponent(token)}`;

  // The engine serves the page from a link that each launch points at the
  // web build it is to show; the engine reads the files anew every request.
  const web = join(dir, 'web');
  const showWeb = (target) => {
    symlinkSync(target, `${web}.new`);
    renameSync(`${web}.new`, web);
  };
  showWeb(join(REPO, 'dist'));

  let engine = null;
  let log = '';
  async function startEngine() {
    log = '';
    engine = track(spawn(process.execPath, [ENGINE, 'serve', '--port', String(PORT), '--web', web], { env: base, stdio: ['ignore', 'pipe', 'inherit'] }));
    engine.stdout.on('data', (chunk) => (log += chunk));
    while (!/engine listening/.test(log)) {
      if (engine.exitCode !== null) throw new Error('the engine ended at start');
      await sleep(20);
    }
  }
  async function stopEngine() {
    if (engine) killTree(engine.pid);
    await exited(engine);
    engine = null;
    while (await portOpen()) await sleep(20);
  }
  const signedInSince = (text, from) => /^GET \/v1\/(?!health)\S* 200/m.test(text.slice(from));

  function command(kind, mode, home) {
    const software = mode === 'software';
    const chromiumArgs = [`--user-data-dir=${join(home, 'profile')}`, '--no-first-run', '--no-default-browser-check', '--window-size=1440,900',
      ...(software ? ['--disable-gpu'] : []),
      // Chromium refuses to start its sandbox as root (CI containers).
      ...(process.getuid() === 0 ? ['--no-sandbox'] : [])];
    switch (kind) {
      case 'shell': return [values.shell, []];
      case 'shell-before': return [values['shell-before'], []];
      case 'shell-web-before': return [values.shell, []];
      case 'chromium': return [values.chromium, [`--app=${url}`, ...chromiumArgs]];
      case 'bare': return [values.bare, [url]];
      case 'bare-blank': return [values.bare, ['about:blank']];
      case 'chromium-blank': return [values.chromium, ['--app=about:blank', ...chromiumArgs]];
    }
    throw new Error(`unknown program ${kind}`);
  }

  function environment(mode, home) {
    return {
      ...base,
      XDG_RUNTIME_DIR: join(home, 'run'),
      XDG_CACHE_HOME: join(home, 'cache'),
      XDG_CONFIG_HOME: join(home, 'config'),
      XDG_DATA_HOME: join(home, 'data'),
      ...(mode === 'software' ? { WEBKIT_DISABLE_DMABUF_RENDERER: '1' } : {}),
    };
  }

  // Times a launch of `program` that ends by itself (a hand-over).
  async function timedExit(program, args, env) {
    const begin = performance.now();
    const child = track(spawn(program, args, { env, stdio: 'ignore' }));
    const timer = setTimeout(() => killTree(child.pid), 20_000);
    await exited(child);
    clearTimeout(timer);
    return { ms: performance.now() - begin, code: child.exitCode };
  }

  let runs = 0;
  async function launch(kind, mode) {
    const home = join(dir, `${kind}-${mode}-${runs++}`);
    await mkdir(join(home, 'run'), { recursive: true, mode: 0o700 });
    const env = environment(mode, home);
    const [program, args] = command(kind, mode, home);
    showWeb(kind === 'shell-web-before' ? values['web-before'] : join(REPO, 'dist'));
    const blank = kind.endsWith('-blank');
    const from = log.length;
    let output = '';
    const begin = performance.now();
    const child = track(spawn(program, args, { env, stdio: ['ignore', 'pipe', 'ignore'] }));
    child.stdout.on('data', (chunk) => (output += chunk));
    try {
      const deadline = begin + 60_000;
      // A blank page signs in to nothing: it counts from its first load, or a
      // fixed three seconds where the program cannot say (Chromium).
      const ready = () => (blank ? /loaded/.test(output) || (kind === 'chromium-blank' && performance.now() - begin > 3000) : signedInSince(log, from));
      while (!ready()) {
        if (performance.now() > deadline || child.exitCode !== null) throw new Error(`${kind} (${mode}) did not sign in`);
        await sleep(5);
      }
      const ms = performance.now() - begin;
      await sleep(2000);
      const used = memory(child.pid);
      let handOver = null;
      if (kind.startsWith('shell') || kind === 'chromium') handOver = await timedExit(program, args, env);
      return { ms: blank ? NaN : ms, ...used, hand_over_ms: handOver?.ms ?? NaN, hand_over_code: handOver?.code };
    } finally {
      killTree(child.pid);
      await exited(child);
    }
  }

  await startEngine();
  const results = {};
  for (const mode of MODES) results[mode] = Object.fromEntries(KINDS.map((kind) => [kind, []]));
  const floors = [];
  for (let round = 0; round < WARMUP + ROUNDS; ++round) {
    const counted = round >= WARMUP;
    const modes = MODES.map((_, i) => MODES[(i + round) % MODES.length]);
    for (const mode of modes) {
      const kinds = KINDS.map((_, i) => KINDS[(i + round) % KINDS.length]);
      for (const kind of kinds) {
        const result = await launch(kind, mode);
        if (counted) results[mode][kind].push(result);
        if (result.hand_over_code !== undefined && result.hand_over_code !== 0)
          console.error(`${kind} (${mode}): the second launch ended with ${result.hand_over_code}`);
      }
    }
    const floor = await timedExit('/bin/true', [], base);
    if (counted) floors.push(floor.ms);
  }

  // Cold start: the shell starts the engine from its bundle.
  const cold = {};
  const shells = KINDS.filter((kind) => kind === 'shell' || kind === 'shell-before');
  await stopEngine();
  if (Number(values['cold-rounds']) > 0) {
    const engineLog = join(base.LOCALAPPDATA, 'VelmoQuillanthorpe', 'engine.log');
    const readLog = () => (existsSync(engineLog) ? readFileSync(engineLog, 'utf8') : '');
    const pairs = MODES.flatMap((mode) => shells.map((kind) => [kind, mode]));
    for (const [kind, mode] of pairs) cold[`${kind}, ${mode}`] = [];
    for (let round = 0; round < WARMUP + Number(values['cold-rounds']); ++round) {
      for (const [kind, mode] of pairs.map((_, i) => pairs[(i + round) % pairs.length])) {
        const home = join(dir, `cold-${kind}-${mode}-${round}`);
        await mkdir(join(home, 'run'), { recursive: true, mode: 0o700 });
        const from = readLog().length;
        const begin = performance.now();
        const child = track(spawn(command(kind, mode, home)[0], [], { env: environment(mode, home), stdio: 'ignore' }));
        try {
          while (!signedInSince(readLog(), from)) {
            if (performance.now() > begin + 60_000 || child.exitCode !== null) throw new Error(`${kind} (${mode}) did not sign in from cold`);
            await sleep(5);
          }
          if (round >= WARMUP) cold[`${kind}, ${mode}`].push(performance.now() - begin);
        } finally {
          killTree(child.pid);
          await exited(child);
          for (const pid of processesWithEnvironment(rootEntry)) killTree(pid);
          while (await portOpen()) await sleep(20);
        }
      }
    }
  }

  const report = { rounds: ROUNDS, warmup: WARMUP, modes: {}, true_ms: summary(floors), cold_start_ms: {} };
  const lines = [];
  for (const mode of MODES) {
    const byKind = results[mode];
    const entry = {};
    for (const kind of KINDS) {
      const list = byKind[kind];
      entry[kind] = Object.fromEntries(['ms', 'distinct_mib', 'pss_mib', 'rss_mib', 'hand_over_ms', 'processes'].map((key) => [key, summary(list.map((r) => r[key]))]));
    }
    const ratio = (a, b, key) => summary(byKind[a]?.map((r, i) => r[key] / byKind[b]?.[i]?.[key]) ?? []);
    const ratios = {};
    for (const kind of KINDS.filter((kind) => kind !== 'chromium' && KINDS.includes('chromium')))
      ratios[`${kind}/chromium`] = { ms: ratio(kind, 'chromium', 'ms'), distinct_mib: ratio(kind, 'chromium', 'distinct_mib'), pss_mib: ratio(kind, 'chromium', 'pss_mib') };
    for (const before of KINDS.filter((kind) => kind.endsWith('-before')))
      ratios[`shell/${before}`] = { ms: ratio('shell', before, 'ms'), distinct_mib: ratio('shell', before, 'distinct_mib'), pss_mib: ratio('shell', before, 'pss_mib') };
    report.modes[mode] = { ...entry, ratios };

    lines.push(`\nmode ${mode}: ${ROUNDS} counted rounds after ${WARMUP} warm-up, order rotated; median (min–max)`);
    lines.push('| program | signed in, ms | distinct MiB | PSS MiB | summed RSS MiB | processes | hand-over, ms |');
    lines.push('|---|---|---|---|---|---|---|');
    for (const kind of KINDS) {
      const e = entry[kind];
      lines.push(`| ${kind} | ${formatted(e.ms)} | ${formatted(e.distinct_mib)} | ${formatted(e.pss_mib)} | ${formatted(e.rss_mib)} | ${formatted(e.processes)} | ${formatted(e.hand_over_ms, 1)} |`);
    }
    for (const [pair, r] of Object.entries(ratios))
      lines.push(`| ratio ${pair}, pair by pair | ${formatted(r.ms, 2)} | ${formatted(r.distinct_mib, 2)} | ${formatted(r.pss_mib, 2)} | | | |`);
  }
  for (const [name, list] of Object.entries(cold)) report.cold_start_ms[name] = summary(list);
  lines.push(`\nstarting /bin/true from this script: ${formatted(report.true_ms, 1)} ms`);
  for (const [mode, stats] of Object.entries(report.cold_start_ms)) lines.push(`cold start (no engine running) to signed in, ${mode}: ${formatted(stats)} ms`);
  console.log(values.json ? JSON.stringify(report, null, 2) : lines.join('\n'));
  await rm(dir, { recursive: true, force: true });
}

main().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
