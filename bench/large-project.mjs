// Benchmark: large projects, end to end. Builds projects of 500 to 20,000
// files through the engine stand-in's API, then measures in one run, with
// interleaved rounds:
//
// 1. The stand-in: every index page's time as the interface asks for them
//    (pages of 200 with summaries, one after another), a fresh stand-in's
//    first page, the whole index, and the stand-in's memory after reading it.
// 2. The desktop window (software painting) and Chromium in a window of the
//    same size (SwiftShader), on a virtual display: the map shows a small
//    system; the Down key moves to the next project, the big one. Timed from
//    the key: the new system's stars visible on screen (read off the screen:
//    the big projects' assets are the only orange stars), the files in the
//    map (the page's own count), the longest main-thread task until then and
//    while the layout goes on, how late keys pressed meanwhile reach the
//    page, and the board drawn after "g b".
// 3. Idle: the 3D map of 500 files left alone, CPU cores used by the
//    program's processes, with and without reduced motion and while hidden.
//
//   cmake --build build --target velmo-quillanthorpe x-probe
//   node bench/large-project.mjs [--sizes 500,2000,5000,20000] [--rounds 2]
//     [--programs shell,chromium] [--build api|files] [--root DIR] [--phases stand-in,window,idle]
//     [--before DIR]
//
// --before DIR measures an earlier version too (DIR holds its engine/ and its
// built dist/), in the same rounds, interleaved: on a loaded machine only
// figures taken side by side compare.
// --build files writes the same files straight into the project folders (as
// another program editing them would) and commits them once: for a stand-in
// whose writes cost too much to build 20,000 files through the API. Each size
// has a data folder of its own, so the stand-in measured at a size indexes
// that size's projects only; --root keeps these folders in DIR and uses them
// again on the next run.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { cp, mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import http from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import {
  ENGINE_PORT,
  atExit,
  cpuSeconds,
  enterPrivateDisplay,
  exited,
  killTree,
  portOpen,
  processesWithEnvironment,
  residentMib,
  sleep,
  summary,
  track,
} from './support/processes.mjs';
import { projectFolder } from './support/project-folder.mjs';

const REPO = fileURLToPath(new URL('../', import.meta.url));
const ENGINE = join(REPO, 'engine', 'quillanthorpe.mjs');
const REPORT_PORT = 47899;
const { values } = parseArgs({
  options: {
    sizes: { type: 'string', default: '500,2000,5000,20000' },
    rounds: { type: 'string', default: '2' },
    programs: { type: 'string', default: 'shell,chromium' },
    phases: { type: 'string', default: 'stand-in,window,idle' },
    build: { type: 'string', default: 'api' },
    root: { type: 'string' },
    // A checkout of an earlier version (its engine/ and built dist/), measured in the same rounds as "before".
    before: { type: 'string' },
    // Seconds the start system is left to settle before the key.
    settle: { type: 'string', default: '8' },
    // Seconds on the map after the new system showed, keys pressed meanwhile.
    layout: { type: 'string', default: '8' },
    'idle-settle': { type: 'string', default: '30' },
    'idle-seconds': { type: 'string', default: '10' },
    // Seconds to wait for the board before it counts as not drawn.
    'board-timeout': { type: 'string', default: '300' },
    // Orange pixels on screen that count as the new system shown.
    visible: { type: 'string', default: '1500' },
    shell: { type: 'string', default: join(REPO, 'build', 'velmo-quillanthorpe') },
    probe: { type: 'string', default: join(REPO, 'build', 'bench', 'x-probe') },
    chromium: { type: 'string', default: '/usr/bin/chromium' },
    // A folder for pictures of the screen at the key, when the system shows and at the board.
    shots: { type: 'string' },
    verbose: { type: 'boolean', default: false },
  },
});
const SIZES = values.sizes.split(',').map(Number);
const ROUNDS = Number(values.rounds);
const PROGRAMS = values.programs.split(',');
const PHASES = new Set(values.phases.split(','));
const PAGE = 200;
const START_FILES = 12;
const WINDOW = { x: 240, y: 90, width: 1440, height: 900 };
const log = (...words) => console.error(...words);
const verbose = (...words) => values.verbose && log(...words);

enterPrivateDisplay();

// --- the projects ------------------------------------------------------------

const slugOf = (n, part) => `size_${String(n).padStart(5, '0')}_${part}`;
const titleOf = (n, part) => `Size ${String(n).padStart(5, '0')} ${part.replace('_', ' ')}`;

// The big projects: a quarter tasks, some decisions and notes, half assets
// (the orange stars the screen is read for); each file links to another.
function bigFile(i) {
  const kind = i % 8;
  const type = kind < 2 ? 'task' : kind === 2 ? 'decision' : kind === 3 ? 'note' : 'asset';
  const status = type === 'task' ? ['planned', 'active', 'done'][i % 3] : 'active';
  const folder = { task: 'tasks', decision: 'decisions', note: 'notes', asset: 'assets' }[type];
  const link = i > 0 ? `See [[B${Math.floor(i / 2)}]].` : '';
  return {
    path: `${folder}/B${i}.md`,
    content: `---\nid: B${i}\ntype: ${type}\nstatus: ${status}\ntitle: ${type} ${i}\nsummary: The ${type} number ${i}.\n---\n# ${type} ${i}\n\n${link}\n`,
  };
}

// The small system the map shows before the key: notes and segments, no orange.
function startFile(i) {
  const type = i % 2 ? 'note' : 'segment';
  return { path: `notes/S${i}.md`, content: `---\nid: S${i}\ntype: ${type}\nstatus: active\ntitle: Start ${i}\n---\n# Start ${i}\n\n[[S${(i + 1) % START_FILES}]]\n` };
}

async function putFiles(engine, slug, files) {
  if (values.build === 'files') {
    const dir = await projectFolder(engine.root, slug);
    for (const file of files) {
      await mkdir(join(dir, file.path, '..'), { recursive: true });
      await writeFile(join(dir, file.path), file.content);
    }
    const git = (...args) => spawnSync('git', ['-C', dir, ...args], { stdio: 'ignore' });
    git('add', '-A');
    git('-c', 'user.name=bench', '-c', 'user.email=bench@localhost', 'commit', '-q', '-m', 'Bench files');
    return;
  }
  let next = 0;
  const begin = performance.now();
  const worker = async () => {
    while (next < files.length) {
      const file = files[next++];
      await engine.api('POST', `/projects/${slug}/files`, { ...file, base_version: '' });
      if (next % 1000 === 0) log(`  ${slug}: ${next} files, ${((performance.now() - begin) / 1000).toFixed(0)} s`);
    }
  };
  await Promise.all(Array.from({ length: 4 }, worker));
}

/** The data folder of size n, set up, with its two projects built once, whatever else a run asks for. */
async function prepareSize(context, setup, n) {
  const { root, env } = context.place(n);
  if (!existsSync(join(root, '.quillanthorpe', 'local_token'))) {
    const init = track(spawn(process.execPath, [setup.engine, 'init', '--root', root], { env, stdio: 'ignore' }));
    await exited(init);
    if (init.exitCode !== 0) throw new Error(`engine init: ${init.exitCode}`);
  }
  const marker = join(root, '.bench-projects');
  if (existsSync(marker)) return;
  const engine = await startEngine(setup, root, env);
  try {
    const begin = performance.now();
    for (const [part, count, make] of [['a_start', START_FILES, startFile], ['b_files', n, bigFile]]) {
      const { slug } = await engine.api('POST', '/projects', { title: titleOf(n, part), goal: `A project of ${count} files.` });
      if (slug !== slugOf(n, part)) throw new Error(`unexpected slug ${slug}`);
      await putFiles(engine, slug, Array.from({ length: count }, (_, i) => make(i)));
    }
    await writeFile(marker, values.build);
    log(`built the projects of ${n} files (${values.build}) in ${((performance.now() - begin) / 1000).toFixed(1)} s`);
  } finally {
    await engine.stop();
  }
}

// --- the stand-in --------------------------------------------------------------

/** The stand-in of `setup`, serving its interface; answers once it listens. */
async function startEngine(setup, root, env) {
  let output = '';
  const child = track(spawn(process.execPath, [setup.engine, 'serve', '--port', String(ENGINE_PORT), '--web', setup.web], { env, stdio: ['ignore', 'pipe', 'inherit'] }));
  child.stdout.on('data', (chunk) => (output = (output + chunk).slice(-4096)));
  while (!/engine listening/.test(output)) {
    if (child.exitCode !== null) throw new Error('the stand-in ended at start');
    await sleep(20);
  }
  const token = readFileSync(join(root, '.quillanthorpe', 'local_token'), 'utf8').trim();
  const call = async (method, path, body) => {
    const response = await fetch(`http://127.0.0.1:${ENGINE_PORT}/v1${path}`, {
      method,
      headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${await response.text()}`);
    return response.json();
  };
  return {
    root,
    token,
    pid: child.pid,
    api: call,
    async stop() {
      killTree(child.pid);
      await exited(child);
      while (await portOpen()) await sleep(20);
    },
  };
}

/** Every page of the project's index as the interface asks for them: page times and the whole. */
async function readIndex(engine, slug) {
  const pages = [];
  let cursor = '';
  const begin = performance.now();
  for (;;) {
    const t = performance.now();
    const answer = await engine.api('GET', `/projects/${slug}/index?detail=1&limit=${PAGE}${cursor ? `&cursor=${encodeURIComponent(cursor)}` : ''}`);
    pages.push(performance.now() - t);
    if (!answer.next_cursor) break;
    cursor = answer.next_cursor;
  }
  return { pages, whole: performance.now() - begin };
}

async function standInRun(context, setup, n) {
  const { root, env } = context.place(n);
  const engine = await startEngine(setup, root, env);
  try {
    const empty = residentMib(engine.pid);
    const t = performance.now();
    await engine.api('GET', '/projects');
    const list = performance.now() - t;
    const cold = await readIndex(engine, slugOf(n, 'b_files'));
    const warm = await readIndex(engine, slugOf(n, 'b_files'));
    return { pages: cold.pages.length, first: cold.pages[0], warmPages: warm.pages, cold: cold.whole, warm: warm.whole, list, rss: residentMib(engine.pid), empty };
  } finally {
    await engine.stop();
  }
}

// --- the screen, keys and the page's reports -------------------------------------

function startProbe() {
  if (!existsSync(values.probe)) throw new Error(`build it first: ${values.probe}`);
  const child = track(spawn(values.probe, [], { stdio: ['pipe', 'pipe', 'inherit'] }));
  const lines = createInterface({ input: child.stdout });
  const waiting = [];
  lines.on('line', (line) => waiting.shift()?.(line));
  const ask = (command) =>
    new Promise((resolve) => {
      waiting.push(resolve);
      child.stdin.write(`${command}\n`);
    });
  return {
    async count() {
      const [orange, star] = (await ask('count')).split(' ').map(Number);
      return { orange, star };
    },
    /** Sends the key; answers the wall-clock time it was sent. */
    async key(name) {
      const at = Date.now();
      const answer = await ask(`key ${name}`);
      if (answer !== 'ok') throw new Error(`key ${name}: ${answer}`);
      return at;
    },
    async focus(pid) {
      const answer = await ask(`focus ${pid}`);
      return answer === 'ok';
    },
    move: (x, y) => ask(`move ${x} ${y}`),
    save: (path) => ask(`save ${path}`),
    hide: (pid) => ask(`hide ${pid}`),
    show: (pid) => ask(`show ${pid}`),
  };
}

function startReports() {
  const reports = [];
  const server = http.createServer((request, response) => {
    let body = '';
    request.on('data', (chunk) => (body += chunk));
    request.on('end', () => {
      try {
        reports.push(JSON.parse(body));
      } catch {}
      response.writeHead(204, { 'access-control-allow-origin': '*' }).end();
    });
  });
  server.listen(REPORT_PORT, '127.0.0.1');
  atExit(() => server.close());
  return reports;
}

async function until(find, what, ms) {
  const end = Date.now() + ms;
  for (;;) {
    const found = find();
    if (found) return found;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(25);
  }
}

// --- the programs ------------------------------------------------------------------

let launches = 0;
async function launch(context, setup, program, run, n) {
  const index = setup.index.replace('</head>', `<script>window.benchRun = ${JSON.stringify(run)};</script><script src="./large-project-driver.js"></script></head>`);
  await writeFile(join(setup.web, 'index.html'), index);
  const home = join(context.dir, `${program}-${launches++}`);
  await mkdir(join(home, 'run'), { recursive: true, mode: 0o700 });
  const env = {
    ...context.place(n).env,
    XDG_RUNTIME_DIR: join(home, 'run'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_DATA_HOME: join(home, 'data'),
    WEBKIT_DISABLE_DMABUF_RENDERER: '1',
  };
  const url = `http://127.0.0.1:${ENGINE_PORT}/app/#token=${encodeURIComponent(setup.engineProcess.token)}`;
  const [command, args] =
    program === 'shell'
      ? [values.shell, []]
      : [
          values.chromium,
          [
            `--app=${url}`,
            `--user-data-dir=${join(home, 'profile')}`,
            `--window-size=${WINDOW.width},${WINDOW.height}`,
            `--window-position=${WINDOW.x},${WINDOW.y}`,
            '--no-first-run',
            '--no-default-browser-check',
            '--disable-background-networking',
            '--disable-component-update',
            '--disable-sync',
            '--disable-gpu',
            '--enable-unsafe-swiftshader',
            // Chromium refuses its sandbox as root (CI containers); --test-type spares the page the warning bar.
            ...(process.getuid() === 0 ? ['--no-sandbox', '--test-type'] : []),
          ],
        ];
  const child = track(spawn(command, args, { env, stdio: 'ignore' }));
  return {
    pid: child.pid,
    async close() {
      killTree(child.pid);
      await exited(child);
    },
  };
}

const reportsSince = (reports, from, kind) => reports.slice(from).filter((r) => r.kind === kind);

/** Waits until the page shows the start system, then gives its window the keys. */
async function openOnStart(context, setup, program, run, n, starCount) {
  const from = context.reports.length;
  const window = await launch(context, setup, program, run, n);
  try {
    await until(() => reportsSince(context.reports, from, 'stars').some((r) => r.stars >= starCount && r.hash.includes(run.start)), 'the start system', 180_000);
    await until(() => context.probe.focus(window.pid), 'the window', 10_000);
    await context.probe.move(WINDOW.x + WINDOW.width * 0.72, WINDOW.y + WINDOW.height * 0.5);
    return { window, from };
  } catch (error) {
    await window.close();
    throw error;
  }
}

async function shot(context, name) {
  if (values.shots) await context.probe.save(join(values.shots, `${name}.png`));
}

/** The setup's stand-in on the data folder of size n, fresh, with the project list read once as the interface does at start. */
async function withEngine(context, setup, n, work) {
  const { root, env } = context.place(n);
  setup.engineProcess = await startEngine(setup, root, env);
  try {
    await setup.engineProcess.api('GET', '/projects');
    return await work(setup.engineProcess);
  } finally {
    await setup.engineProcess.stop();
  }
}

async function windowRun(context, setup, program, n) {
  const run = { start: slugOf(n, 'a_start'), report: `http://127.0.0.1:${REPORT_PORT}/`, reducedMotion: false, longTasks: true };
  const { window, from } = await openOnStart(context, setup, program, run, n, START_FILES - 1);
  try {
    await sleep(Number(values.settle) * 1000);
    const name = `${setup.name}-${program}-${n}-${launches}`;
    await shot(context, `${name}-0-start`);
    const before = await context.probe.count();
    const key = await context.probe.key('Down');
    let visible = NaN;
    const deadline = key + 900_000;
    for (;;) {
      const { orange } = await context.probe.count();
      verbose(`  ${((Date.now() - key) / 1000).toFixed(2)} s: ${orange} orange pixels`);
      if (orange >= Number(values.visible)) {
        visible = Date.now();
        break;
      }
      if (Date.now() > deadline) break;
      await sleep(40);
    }
    await shot(context, `${name}-1-visible`);
    // Keys while the layout goes on: each one's time to reach the page.
    const pressed = [];
    for (let i = 0; i < 3; i++) {
      await sleep(1000);
      pressed.push(await context.probe.key('Right'));
    }
    await sleep(Math.max(0, Number(values.layout) * 1000 - 3000));
    await shot(context, `${name}-2-layout`);
    await context.probe.key('g');
    const boardKey = await context.probe.key('b');
    const board = await until(() => reportsSince(context.reports, from, 'board')[0], 'the board', Number(values['board-timeout']) * 1000).catch(() => null);
    await sleep(1200); // the last long-task report
    await shot(context, `${name}-3-board`);
    const keys = reportsSince(context.reports, from, 'key').filter((r) => r.key === 'ArrowRight');
    const late = pressed.map((at, i) => (keys[i] ? keys[i].at - at : NaN));
    const tasks = reportsSince(context.reports, from, 'tasks').flatMap((r) => r.tasks);
    verbose('  long tasks (from the key, ms):', tasks.map(([at, ms]) => `${Math.round(at - key)}+${Math.round(ms)}`).join(' '));
    const longest = (a, b) => Math.max(0, ...tasks.filter(([at, ms]) => at + ms >= a && at < b).map(([, ms]) => ms));
    const inMap = reportsSince(context.reports, from, 'stars').find((r) => r.stars >= n * 0.99)?.at ?? NaN;
    return {
      before: before.orange,
      visible: visible - key,
      inMap: inMap - key,
      taskUntil: longest(key, Number.isFinite(visible) ? visible : Infinity),
      taskAfter: Number.isFinite(visible) ? longest(visible, boardKey) : NaN,
      late: Math.max(...late),
      board: board ? board.at - boardKey : NaN,
      standIn: residentMib(setup.engineProcess.pid),
    };
  } finally {
    await window.close();
  }
}

async function idleRun(context, setup, program, n, mode) {
  const run = { start: slugOf(n, 'b_files'), report: `http://127.0.0.1:${REPORT_PORT}/`, reducedMotion: mode === 'reduced motion', longTasks: false };
  const { window } = await openOnStart(context, setup, program, run, n, n * 0.99);
  try {
    await sleep(Number(values['idle-settle']) * 1000);
    if (mode === 'hidden') {
      await context.probe.hide(window.pid);
      await sleep(2000);
    }
    const seconds = Number(values['idle-seconds']);
    const cpu = cpuSeconds(window.pid);
    await sleep(seconds * 1000);
    return (cpuSeconds(window.pid) - cpu) / seconds;
  } finally {
    await window.close();
  }
}

// --- the tables ----------------------------------------------------------------------

const rotated = (list, k) => list.map((_, i) => list[(i + k) % list.length]);
const fixed = (v, d) => (Number.isFinite(v) ? v.toFixed(d) : '–');
/** "median (min–max)" of the finite values, scaled and rounded. */
function spread(list, d = 0, scale = 1) {
  const s = summary(list.map((v) => v * scale));
  if (!s) return '–';
  return s.min === s.max ? fixed(s.median, d) : `${fixed(s.median, d)} (${fixed(s.min, d)}–${fixed(s.max, d)})`;
}

function goalsTable(standIn, windows) {
  const worst = (list) => Math.max(...list.filter(Number.isFinite));
  const row = (goal, value, met) => `| ${goal} | ${value} | ${Number.isFinite(met) || typeof met === 'boolean' ? (met ? 'met' : 'NOT met') : '–'} |`;
  const lines = ['| goal | measured (worst of the rounds) | |', '|---|---:|---|'];
  const pageMax = worst(SIZES.flatMap((n) => (standIn[n] ?? []).flatMap((r) => r.warmPages)));
  if (standIn[SIZES[0]]) {
    lines.push(row('one index page within 20 ms at any size up to 20,000 files', `${fixed(pageMax, 1)} ms`, pageMax <= 20));
    if (standIn[5000]) {
      const whole = worst(standIn[5000].map((r) => r.cold));
      lines.push(row('the whole index of 5,000 files within 1 s', `${fixed(whole / 1000, 2)} s`, whole <= 1000));
    }
    if (standIn[20000]) {
      const rss = worst(standIn[20000].map((r) => r.rss));
      lines.push(row("the stand-in's memory with the index of 20,000 files under 100 MB", `${fixed(rss, 0)} MiB`, rss < 100));
    }
  }
  const shell = (n, key) => worst((windows.shell?.[n] ?? []).map((r) => r[key]));
  if (windows.shell) {
    for (const [n, limit] of [[5000, 1.5], [20000, 4]]) {
      if (!windows.shell[n]) continue;
      const v = shell(n, 'visible');
      lines.push(row(`map, key to the new system on screen, ${n.toLocaleString('en-US')} files, window: within ${limit} s`, `${fixed(v / 1000, 2)} s`, v <= limit * 1000));
    }
    const after = worst(SIZES.flatMap((n) => (windows.shell[n] ?? []).map((r) => r.taskAfter)));
    lines.push(row('no main-thread task over 100 ms afterwards from the layout (window)', `${fixed(after, 0)} ms`, after <= 100));
    if (windows.shell[5000]) {
      const board = shell(5000, 'board');
      lines.push(row('board drawn within 0.5 s at 5,000 files (window)', `${fixed(board / 1000, 2)} s`, board <= 500));
    }
  }
  return lines.join('\n');
}

/** The versions measured: this checkout, and the earlier one given with --before. */
async function setups(dir) {
  const list = [{ name: 'this', engine: ENGINE, dist: join(REPO, 'dist') }];
  if (values.before) list.unshift({ name: 'before', engine: join(values.before, 'engine', 'quillanthorpe.mjs'), dist: join(values.before, 'dist') });
  for (const setup of list) {
    if (!existsSync(setup.engine) || !existsSync(join(setup.dist, 'index.html'))) throw new Error(`no engine or no built interface for ${setup.name}`);
    // The interface as the stand-in serves it, with the page's side of the benchmark.
    setup.web = join(dir, `web-${setup.name}`);
    await cp(setup.dist, setup.web, { recursive: true });
    await cp(join(REPO, 'bench', 'large-project-driver.js'), join(setup.web, 'large-project-driver.js'));
    setup.index = await readFile(join(setup.web, 'index.html'), 'utf8');
  }
  return list;
}

function tables(setup, result) {
  const { standIn, windows, idle } = result;
  const lines = [`## ${setup.name === 'this' ? 'This version' : 'Before'}`];
  if (PHASES.has('stand-in')) {
    lines.push('', "The stand-in, the index as the interface reads it (pages of 200 with summaries, one after another); a fresh stand-in for each reading, on a data folder of that size's projects only");
    lines.push('| files | index pages | first page after start, ms | page, median / max, ms (second reading) | whole index, s | second reading, s | project list, ms | stand-in RSS after it, MiB |');
    lines.push('|---:|---:|---:|---:|---:|---:|---:|---:|');
    for (const n of SIZES) {
      const runs = standIn[n] ?? [];
      const pages = runs.flatMap((r) => r.warmPages).sort((a, b) => a - b);
      lines.push(
        `| ${n.toLocaleString('en-US')} | ${runs[0]?.pages ?? '–'} | ${spread(runs.map((r) => r.first), 1)} | ${fixed(pages[Math.floor(pages.length / 2)], 1)} / ${fixed(pages.at(-1), 1)} | ${spread(runs.map((r) => r.cold), 2, 1 / 1000)} | ${spread(runs.map((r) => r.warm), 2, 1 / 1000)} | ${spread(runs.map((r) => r.list), 0)} | ${spread(runs.map((r) => r.rss), 0)} |`,
      );
    }
  }
  if (PHASES.has('window')) {
    lines.push('', `The map and the board, ${WINDOW.width} × ${WINDOW.height}, software painting; times from the key; – for a board not drawn within ${values['board-timeout']} s`);
    lines.push('| files | program | new system visible, s | files in the map, s | longest task until visible, ms | longest task in the next seconds, ms | keys meanwhile, late by ms | board drawn after g b, s | stand-in RSS, MiB |');
    lines.push('|---:|---|---:|---:|---:|---:|---:|---:|---:|');
    for (const n of SIZES) {
      for (const program of PROGRAMS) {
        const runs = windows[program]?.[n] ?? [];
        const name = program === 'shell' ? 'window' : 'Chromium';
        lines.push(
          `| ${n.toLocaleString('en-US')} | ${name} | ${spread(runs.map((r) => r.visible), 2, 1 / 1000)} | ${spread(runs.map((r) => r.inMap), 2, 1 / 1000)} | ${spread(runs.map((r) => r.taskUntil))} | ${spread(runs.map((r) => r.taskAfter))} | ${spread(runs.map((r) => r.late))} | ${spread(runs.map((r) => r.board), 2, 1 / 1000)} | ${spread(runs.map((r) => r.standIn))} |`,
        );
      }
    }
  }
  if (PHASES.has('idle')) {
    const n = SIZES.includes(500) ? 500 : SIZES[0];
    lines.push('', `Idle: the 3D map of ${n} files left alone for ${values['idle-settle']} s, then CPU cores used by the program's processes over ${values['idle-seconds']} s`);
    lines.push('| program | shown | reduced motion | hidden |', '|---|---:|---:|---:|');
    for (const program of PROGRAMS) {
      const by = idle[program] ?? {};
      lines.push(`| ${program === 'shell' ? 'window' : 'Chromium'} | ${spread(by.normal ?? [], 2)} | ${spread(by['reduced motion'] ?? [], 2)} | ${spread(by.hidden ?? [], 2)} |`);
    }
  }
  lines.push('', 'Goals', goalsTable(standIn, windows));
  return lines.join('\n');
}

async function main() {
  if (await portOpen()) throw new Error(`127.0.0.1:${ENGINE_PORT} answers even in a private network`);
  const dir = await mkdtemp(join(tmpdir(), 'vq-large-'));
  if (values.shots) await mkdir(values.shots, { recursive: true });
  atExit(() => spawnSync('rm', ['-rf', dir]));
  const roots = values.root ?? join(dir, 'roots');
  const common = { ...process.env, LOCALAPPDATA: join(dir, 'local'), USERPROFILE: join(dir, 'home') };
  const place = (n) => {
    const root = join(roots, `size-${n}`);
    return { root, env: { ...common, QUILLANTHORPE_ROOT: root } };
  };
  atExit(() => {
    for (const n of SIZES) for (const pid of processesWithEnvironment(`QUILLANTHORPE_ROOT=${place(n).root}`)) killTree(pid);
  });
  await mkdir(common.LOCALAPPDATA, { recursive: true });
  const measured = await setups(dir);
  const context = { dir, place };
  for (const n of SIZES) await prepareSize(context, measured.at(-1), n);

  const results = Object.fromEntries(measured.map((setup) => [setup.name, { standIn: {}, windows: {}, idle: {} }]));
  const attempt = async (what, work) => {
    try {
      await work();
    } catch (error) {
      log(`${what}: ${error.message}`);
    }
  };
  if (PHASES.has('stand-in')) {
    const pairs = measured.flatMap((setup) => SIZES.map((n) => [setup, n]));
    for (let round = 0; round < ROUNDS; round++) {
      for (const [setup, n] of rotated(pairs, round)) {
        await attempt(`stand-in, ${setup.name}, ${n} files`, async () => {
          const result = await standInRun(context, setup, n);
          (results[setup.name].standIn[n] ??= []).push(result);
          log(`stand-in, ${setup.name}, ${n} files: first page ${fixed(result.first, 1)} ms, whole ${fixed(result.cold / 1000, 2)} s (warm ${fixed(result.warm / 1000, 2)} s), ${fixed(result.rss, 0)} MiB`);
        });
      }
    }
  }

  if (PHASES.has('window') || PHASES.has('idle')) {
    context.reports = startReports();
    context.probe = startProbe();
    const pairs = measured.flatMap((setup) => PROGRAMS.flatMap((program) => SIZES.map((n) => [setup, program, n])));
    for (let round = 0; PHASES.has('window') && round < ROUNDS; round++) {
      for (const [setup, program, n] of rotated(pairs, round)) {
        await attempt(`${setup.name}, ${program}, ${n} files`, () =>
          withEngine(context, setup, n, async () => {
            const result = await windowRun(context, setup, program, n);
            ((results[setup.name].windows[program] ??= {})[n] ??= []).push(result);
            log(`${setup.name}, ${program}, ${n} files: visible ${fixed(result.visible / 1000, 2)} s (orange before ${result.before}), in the map ${fixed(result.inMap / 1000, 2)} s, longest task ${fixed(result.taskUntil, 0)} / ${fixed(result.taskAfter, 0)} ms, keys late ${fixed(result.late, 0)} ms, board ${fixed(result.board / 1000, 2)} s, stand-in ${fixed(result.standIn, 0)} MiB`);
          }),
        );
      }
    }
    const idleSize = SIZES.includes(500) ? 500 : SIZES[0];
    const modes = ['normal', 'reduced motion', 'hidden'];
    const idlePairs = measured.flatMap((setup) => PROGRAMS.flatMap((program) => modes.map((mode) => [setup, program, mode])));
    for (let round = 0; PHASES.has('idle') && round < ROUNDS; round++) {
      for (const [setup, program, mode] of rotated(idlePairs, round)) {
        await attempt(`idle, ${setup.name}, ${program}, ${mode}`, () =>
          withEngine(context, setup, idleSize, async () => {
            const cores = await idleRun(context, setup, program, idleSize, mode);
            ((results[setup.name].idle[program] ??= {})[mode] ??= []).push(cores);
            log(`idle, ${setup.name}, ${program}, ${mode}: ${fixed(cores, 2)} cores`);
          }),
        );
      }
    }
  }

  const header = `Large projects: ${ROUNDS} interleaved rounds; median (min–max) where the rounds differ. Projects built through ${values.build === 'api' ? "the stand-in's API" : 'files written into the project folders'}.`;
  console.log([header, ...measured.map((setup) => tables(setup, results[setup.name]))].join('\n\n'));
}

// The report server and the probe keep the event loop alive: leave once the tables are out.
main().then(
  () => process.exit(0),
  (error) => {
    console.error(error.stack ?? error.message);
    process.exit(1);
  },
);
