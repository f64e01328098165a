// Benchmark: the engine stand-in alone at 500, 2,000, 5,000 and 20,000 files.
//
//   node bench/engine-index.mjs [--sizes 500,2000,5000,20000] [--rounds 3]
//                               [--max-pages 200] [--lists 80x250]
//
// Each project is made through the API in a data folder of its own, then
// filled on disk and committed, and the engine is started again on it, so
// every number below is a stand-in that finds its data at start. It runs in
// a process of its own (with the collector exposed, for the memory reading)
// and is asked over HTTP as the interface asks it:
//   - first page: the first index page after the start (the index is built then);
//   - page: each index page of 200 with detail=1, median and slowest;
//   - whole index: every page, one after another, as the pager reads them;
//   - read and write: one file read in full, one new note saved;
//   - memory: the heap after a collection with the project's index built,
//     less that of an engine over an empty data folder;
//   - project list: GET /projects over 80 projects of 250 files.
// Goals: a page within 20 ms at every size, the whole index of 5,000 files
// within 1 s, the index of 20,000 files in under 100 MB.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const REPO = fileURLToPath(new URL('../', import.meta.url));
const SCRIPT = path.join(REPO, 'engine', 'quillanthorpe.mjs');
const SERVER = path.join(REPO, 'engine', 'server.mjs');

const { values } = parseArgs({
  options: {
    sizes: { type: 'string', default: '500,2000,5000,20000' },
    rounds: { type: 'string', default: '3' },
    'max-pages': { type: 'string', default: '200' },
    lists: { type: 'string', default: '80x250' },
  },
});
const SIZES = values.sizes.split(',').map(Number);
const ROUNDS = Number(values.rounds);
const MAX_PAGES = Number(values['max-pages']);
const [LIST_PROJECTS, LIST_FILES] = values.lists.split('x').map(Number);

const median = (list) => {
  const sorted = [...list].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
};
const ms = (value) => (Number.isFinite(value) ? (value >= 100 ? value.toFixed(0) : value.toFixed(1)) : '—');

// The child: the engine as `serve` starts it, plus a message that collects
// garbage and reports the heap.
const CHILD = `
import { startEngine } from ${JSON.stringify(SERVER)};
const engine = await startEngine({ root: process.env.QUILLANTHORPE_ROOT, port: 0, webDir: process.env.BENCH_WEB, log: () => {} });
process.on('message', (message) => {
  if (message !== 'memory') return;
  globalThis.gc(); globalThis.gc();
  const m = process.memoryUsage();
  process.send({ heap: m.heapUsed + m.external + m.arrayBuffers, rss: m.rss });
});
process.send({ port: engine.port });
`;

function startChild(root, web) {
  const child = spawn(process.execPath, ['--expose-gc', '--input-type=module', '-e', CHILD], {
    env: { ...process.env, QUILLANTHORPE_ROOT: root, BENCH_WEB: web },
    stdio: ['ignore', 'inherit', 'inherit', 'ipc'],
  });
  const token = fs.readFileSync(path.join(root, '.quillanthorpe', 'local_token'), 'utf8').trim();
  return new Promise((resolve, reject) => {
    child.once('exit', (code) => reject(new Error(`the engine exited with ${code}`)));
    child.once('message', ({ port }) => {
      const base = `http://127.0.0.1:${port}/v1`;
      async function api(method, pathname, body) {
        const response = await fetch(`${base}${pathname}`, {
          method,
          headers: { authorization: `Bearer ${token}`, ...(body ? { 'content-type': 'application/json' } : {}) },
          body: body ? JSON.stringify(body) : undefined,
        });
        const text = await response.text();
        if (!response.ok) throw new Error(`${method} ${pathname}: ${response.status} ${text}`);
        return JSON.parse(text);
      }
      const memory = () => new Promise((done) => {
        child.once('message', done);
        child.send('memory');
      });
      const stop = () => new Promise((done) => {
        child.removeAllListeners('exit');
        child.once('exit', done);
        child.kill('SIGTERM');
      });
      resolve({ api, memory, stop });
    });
  });
}

const timed = async (work) => {
  const started = performance.now();
  const answer = await work();
  return { answer, ms: performance.now() - started };
};

const note = (slug, i, count) => {
  const id = `N-${String(i).padStart(5, '0')}`;
  const links = [1, 2].map((step) => `N-${String((i * 7 + step) % count).padStart(5, '0')}`);
  const day = new Date(Date.UTC(2026, 0, 1) + (i % 300) * 86400000).toISOString();
  return [
    `notes/${id.slice(0, 4)}${String(Math.floor(i / 500)).padStart(2, '0')}/${id}.md`,
    `---\nid: ${id}\ntype: note\nstatus: active\ntitle: Research note ${i} of ${slug}\nsummary: What we learnt about part ${i}, and what it changes for the plan.\nupdated: ${day}\nauthor: bench\nlinks:\n${links.map((link) => `  - ${link}`).join('\n')}\n---\n# Research note ${i}\n\n${'Findings, sources and the open questions of this part. '.repeat(8)}\n\nSee [[${links[0]}]].\n`,
  ];
};

/** Fills a project made through the API with notes up to `count` files and commits them. */
function fill(dir, slug, count) {
  const present = execFileSync('git', ['ls-files'], { cwd: dir, encoding: 'utf8' }).split('\n').filter(Boolean).length;
  for (let i = present; i < count; i += 1) {
    const [relative, text] = note(slug, i, count);
    fs.mkdirSync(path.dirname(path.join(dir, relative)), { recursive: true });
    fs.writeFileSync(path.join(dir, relative), text);
  }
  execFileSync('git', ['add', '-A'], { cwd: dir });
  // No Git housekeeping left running in the folder when the benchmark removes it.
  execFileSync('git', ['-c', 'gc.auto=0', '-c', 'user.name=bench', '-c', 'user.email=bench@invalid', 'commit', '-q', '-m', 'Seed'], { cwd: dir });
}

async function readIndex(api, slug) {
  const pages = [];
  let cursor = null;
  const started = performance.now();
  do {
    const { answer, ms: took } = await timed(() => api('GET', `/projects/${slug}/index?detail=1&limit=200${cursor ? `&cursor=${encodeURIComponent(cursor)}` : ''}`));
    pages.push(took);
    cursor = answer.next_cursor;
  } while (cursor && pages.length < MAX_PAGES);
  return { pages, whole: cursor ? NaN : performance.now() - started };
}

/** A data folder of its own holding projects of the sizes given; resolves with it and their slugs. */
async function dataFolder(dir, name, sizes, plan) {
  const root = path.join(dir, name);
  spawnSync(process.execPath, [SCRIPT, 'init', '--root', root], { stdio: 'ignore' });
  const engine = await startChild(root, path.join(dir, 'dist'));
  const slugs = [];
  for (const [i, size] of sizes.entries()) slugs.push((await engine.api('POST', '/projects', { title: `${name} ${i}`, plan })).slug);
  await engine.stop();
  for (const [i, slug] of slugs.entries()) fill(path.join(root, 'projects', slug), slug, sizes[i]);
  return { root, slugs };
}

async function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vq-bench-engine-'));
  const web = path.join(dir, 'dist');
  fs.mkdirSync(web);
  try {
    const empty = await dataFolder(dir, 'empty', [], '');
    let engine = await startChild(empty.root, web);
    const baseline = (await engine.memory()).heap;
    await engine.stop();

    const rows = [];
    for (const size of SIZES) {
      const { root, slugs: [slug] } = await dataFolder(dir, `size${size}`, [size], '## One\n- First\n- Second\n');
      engine = await startChild(root, web);
      const first = await timed(() => engine.api('GET', `/projects/${slug}/index?detail=1&limit=200`));
      const memory = await engine.memory();
      const pages = [];
      const wholes = [];
      for (let round = 0; round < ROUNDS; round += 1) {
        const read = await readIndex(engine.api, slug);
        pages.push(...read.pages);
        wholes.push(read.whole);
      }
      const ids = first.answer.files.map((file) => file.id);
      const reads = [];
      for (let i = 0; i < 10; i += 1) reads.push((await timed(() => engine.api('GET', `/projects/${slug}/files/${encodeURIComponent(ids[(i * 37) % ids.length])}?part=full`))).ms);
      const writes = [];
      for (let i = 0; i < 5; i += 1) writes.push((await timed(() => engine.api('POST', `/projects/${slug}/files`, { path: `notes/bench-${Date.now()}-${i}.md`, content: `# Bench ${i}\n\nA new note.\n` }))).ms);
      rows.push({
        size,
        first: first.ms,
        page: median(pages),
        slowest: Math.max(...pages),
        whole: median(wholes),
        pages: pages.length / ROUNDS,
        read: median(reads),
        write: median(writes),
        memory: (memory.heap - baseline) / 1048576,
      });
      await engine.stop();
    }

    const listed = await dataFolder(dir, 'listed', Array(LIST_PROJECTS).fill(LIST_FILES), '## One\n- First\n- [x] Done\n');
    engine = await startChild(listed.root, web);
    const lists = [];
    for (let i = 0; i < 5; i += 1) lists.push((await timed(() => engine.api('GET', '/projects'))).ms);
    await engine.stop();

    console.log('\n| files | first page (ms) | page median (ms) | slowest page (ms) | whole index (ms) | pages | read (ms) | write (ms) | index memory (MB) |');
    console.log('|---:|---:|---:|---:|---:|---:|---:|---:|---:|');
    for (const row of rows) {
      console.log(`| ${row.size.toLocaleString('en-US')} | ${ms(row.first)} | ${ms(row.page)} | ${ms(row.slowest)} | ${ms(row.whole)} | ${Math.round(row.pages)} | ${ms(row.read)} | ${ms(row.write)} | ${row.memory.toFixed(1)} |`);
    }
    console.log(`\nProject list over ${LIST_PROJECTS} projects of ${LIST_FILES} files: first ${ms(lists[0])} ms, then median ${ms(median(lists.slice(1)))} ms.`);
    const at = (size) => rows.filter((row) => row.size === size);
    const byGoal = [
      ['every page within 20 ms', rows, (row) => row.slowest <= 20],
      ['whole index of 5,000 files within 1 s', at(5000), (row) => row.whole <= 1000],
      ['index memory of 20,000 files under 100 MB', at(20000), (row) => row.memory < 100],
    ];
    for (const [goal, measured, met] of byGoal) {
      console.log(`${!measured.length ? 'not measured' : measured.every(met) ? 'met' : 'NOT met'}: ${goal}`);
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true, maxRetries: 5 });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
