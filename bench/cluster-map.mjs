// Benchmark: the cluster map in Debian's Chromium on SwiftShader's WebGL.
//
//   node bench/cluster-map.mjs [--sizes 500,2000,5000] [--warm 3] [--seconds 6] [--rounds 3]
//
// 1. Frame statistics: for each size, the 3D renderer and bare 3d-force-graph
//    (its defaults) draw the same graph side by side in one run, in rounds
//    that alternate which goes first; frame times come from one animation-
//    frame recorder outside both, pooled over the rounds. Software rendering
//    is slow, so the ratio (ours over bare) of the median and p95 frame times
//    is what counts.
// 2. Route to first frame: the real interface against the engine stand-in,
//    from a small system to one of each size, until the first frame draws
//    that system's file stars.
// 3. The size of the chunks the map loads.
// Needs dist/ (npm run build in web/).
import { readdir, readFile, mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { gzipSync } from 'node:zlib';
import { launchBrowser, newPage } from '../web/e2e/support/browser.mjs';
import { REPO, startEngine } from '../web/e2e/support/engine.mjs';
import { buildPage, serveBuiltPage } from '../web/e2e/support/built-page.mjs';
import { projectFolder } from './support/project-folder.mjs';

const { values } = parseArgs({
  options: {
    sizes: { type: 'string', default: '500,2000,5000' },
    warm: { type: 'string', default: '3' },
    seconds: { type: 'string', default: '6' },
    rounds: { type: 'string', default: '3' },
  },
});
const SIZES = values.sizes.split(',').map(Number);
const WARM_MS = Number(values.warm) * 1000;
const MEASURE_MS = Number(values.seconds) * 1000;
const ROUNDS = Number(values.rounds);
const VIEW = { width: 1280, height: 800 };

// The page: one synthetic cluster of n file stars, drawn by ours or bare.
const ENTRY_SOURCE = `
import ForceGraph3D from '3d-force-graph';
import { buildClusterGraph } from '/views/cluster/graph.ts';
import { Scene3D } from '/views/cluster/Scene3D.ts';

const TYPES = ['task', 'decision', 'note', 'segment', 'asset', 'task', 'note'];
const STATUSES = ['active', 'active', 'done', 'blocked', 'active', 'archived'];

function cluster(n) {
  const perSystem = 250;
  const systems = Math.max(1, Math.ceil(n / perSystem));
  const projects = [];
  const files = new Map();
  const day = (i) => new Date(Date.now() - (i % 20) * 86400000).toISOString();
  for (let s = 0; s < systems; s++) {
    const slug = 'p' + s;
    const count = Math.min(perSystem, n - s * perSystem);
    projects.push({ slug, title: 'System ' + s, status: 'active', summary: '', updated: day(s), files: count, plan: {} });
    files.set(slug, Array.from({ length: count }, (_, i) => ({
      id: 'F' + i, type: i === 0 ? 'plan' : TYPES[i % TYPES.length], status: STATUSES[i % STATUSES.length],
      title: 'File ' + i, summary: '', tokens: 200 + (i * 37) % 3000, updated: day(i), version: 'v',
      links: i > 0 ? ['F' + Math.floor(i / 2)] : [],
    })));
  }
  return buildClusterGraph(projects, files, new Set(projects.map((p) => p.slug)));
}

const frames = [];
(function loop() {
  requestAnimationFrame((t) => { frames.push(t); loop(); });
})();

window.bench = {
  start(mode, n) {
    const el = document.getElementById('map');
    const graph = cluster(n);
    if (mode === 'ours') {
      const scene = new Scene3D(el, { onSelect() {} });
      scene.setData(graph.nodes, graph.links);
    } else {
      const nodes = graph.nodes.map((node) => ({ id: node.id }));
      const links = graph.links.map((link) => ({ source: link.source, target: link.target }));
      new ForceGraph3D(el).graphData({ nodes, links });
    }
    return graph.nodes.length;
  },
  mark() { frames.length = 0; },
  intervals() { return frames.slice(1).map((t, i) => t - frames[i]); },
};
`;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * q))] ?? 0;
const fixed = (v, d = 1) => (Number.isFinite(v) ? v.toFixed(d) : '—');

async function frameRun(browser, files, mode, n) {
  const page = await newPage(browser);
  try {
    await page.setViewportSize(VIEW);
    await serveBuiltPage(page, 'http://bench.local/', files);
    await page.goto('http://bench.local/index.html');
    await page.waitForFunction(() => window.bench !== undefined);
    const nodes = await page.evaluate(([m, size]) => window.bench.start(m, size), [mode, n]);
    await sleep(WARM_MS);
    await page.evaluate(() => window.bench.mark());
    await sleep(MEASURE_MS);
    const dts = await page.evaluate(() => window.bench.intervals());
    if (page.problems.length) console.error(page.problems.join('\n'));
    return { nodes, dts };
  } finally {
    await page.context().close();
  }
}

async function frameTable(browser) {
  const files = await buildPage(ENTRY_SOURCE, {
    head: '<style>html,body,#map{margin:0;width:100%;height:100%;background:#050507}</style>',
    body: '<div id="map"></div>',
  });
  const rows = [];
  for (const n of SIZES) {
    // Rounds alternate which goes first, so a change in the machine's load meets both alike.
    const pooled = { ours: [], bare: [] };
    let nodes = 0;
    for (let round = 0; round < ROUNDS; round++) {
      const order = round % 2 === 0 ? ['ours', 'bare'] : ['bare', 'ours'];
      for (const mode of order) {
        const run = await frameRun(browser, files, mode, n);
        pooled[mode].push(...run.dts);
        nodes = run.nodes;
      }
    }
    const summary = (dts) => {
      const sorted = [...dts].sort((a, b) => a - b);
      return { frames: sorted.length, median: quantile(sorted, 0.5), p95: quantile(sorted, 0.95) };
    };
    const ours = { nodes, ...summary(pooled.ours) };
    const bare = { nodes, ...summary(pooled.bare) };
    rows.push({ n, ours, bare });
    console.error(`frames at ${n}: ours ${fixed(ours.median)}/${fixed(ours.p95)} ms (${ours.frames}), bare ${fixed(bare.median)}/${fixed(bare.p95)} ms (${bare.frames})`);
  }
  return rows;
}

async function routeTable(browser) {
  const engine = await startEngine();
  const rows = [];
  try {
    const home = await engine.api('POST', '/projects', { title: 'Home base', goal: 'A small system.' });
    const targets = [];
    for (const n of SIZES) {
      const project = await engine.api('POST', '/projects', { title: `Cluster of ${n}`, goal: 'Many files.' });
      const dir = join(await projectFolder(engine.root, project.slug), 'notes');
      await mkdir(dir, { recursive: true });
      const types = ['task', 'decision', 'note', 'segment'];
      for (let i = 0; i < n; i++) {
        const links = i > 0 ? `[[B${Math.floor(i / 2)}]]` : '';
        const text = `---\nid: B${i}\ntype: ${types[i % 4]}\nstatus: active\ntitle: File ${i}\n---\n# File ${i}\n\n${links}\n`;
        await writeFile(join(dir, `B${i}.md`), text);
      }
      targets.push({ n, slug: project.slug });
    }
    for (const { n, slug } of targets) {
      const page = await newPage(browser);
      try {
        await page.setViewportSize(VIEW);
        // The first frame that draws at least n stars (one point each) is the one with the new system.
        await page.addInitScript((count) => {
          window.firstBig = 0;
          // When the view has the new system's files: the index fetched and the graph handed over.
          window.graphBig = 0;
          new MutationObserver(() => {
            const name = document.querySelector('.cluster')?.getAttribute('aria-label') ?? '';
            if (window.graphBig === 0 && Number(/(\d+) file stars/.exec(name)?.[1] ?? 0) >= count) window.graphBig = performance.now();
          }).observe(document, { subtree: true, attributes: true, attributeFilter: ['aria-label'] });
          const draw = WebGL2RenderingContext.prototype.drawArrays;
          WebGL2RenderingContext.prototype.drawArrays = function (mode, first, points) {
            if (mode === this.POINTS && points >= count && window.firstBig === 0) window.firstBig = performance.now();
            return draw.call(this, mode, first, points);
          };
        }, n);
        await page.goto(engine.appUrl);
        await page.waitForFunction((s) => window.location.hash === `#/cluster/${s}` || window.location.hash.startsWith('#/cluster'), home.slug);
        await page.evaluate((s) => (window.location.hash = `/cluster/${s}`), home.slug);
        await page.locator('.star-label.system').first().waitFor();
        await sleep(2000);
        const start = await page.evaluate((s) => {
          const t = performance.now();
          window.location.hash = `/cluster/${s}`;
          return t;
        }, slug);
        await page.waitForFunction(() => window.firstBig > 0, null, { timeout: 120_000 });
        const { first, graph } = await page.evaluate(() => ({ first: window.firstBig, graph: window.graphBig }));
        rows.push({ n, ms: first - start, graphMs: graph - start });
        console.error(`route to first frame at ${n}: ${fixed(first - start, 0)} ms (files in the view after ${fixed(graph - start, 0)} ms)`);
      } finally {
        await page.context().close();
      }
    }
  } finally {
    await engine.stop();
  }
  return rows;
}

async function chunkTable() {
  const dir = join(REPO, 'dist', 'assets');
  const rows = [];
  for (const name of (await readdir(dir)).sort()) {
    if (!/^(Cluster|Scene3D|Flat2D|graph3d|graph2d)-.*\.js$/.test(name)) continue;
    const body = await readFile(join(dir, name));
    rows.push({ name: name.replace(/-[\w-]+\.js$/, '.js'), raw: body.length, gzip: gzipSync(body).length });
  }
  return rows;
}

async function main() {
  const browser = await launchBrowser({ webgl: true });
  try {
    const frames = await frameTable(browser);
    const routes = await routeTable(browser);
    const chunks = await chunkTable();
    const kb = (v) => `${(v / 1024).toFixed(1)} KiB`;
    console.log(`Frame times (ms) in ${VIEW.width} × ${VIEW.height}, ${ROUNDS} rounds of ${MEASURE_MS / 1000} s after ${WARM_MS / 1000} s each, SwiftShader`);
    console.log('| file stars | nodes | frames ours/bare | ours median | ours p95 | bare median | bare p95 | median ratio | p95 ratio |');
    console.log('|---:|---:|---:|---:|---:|---:|---:|---:|---:|');
    for (const { n, ours, bare } of frames) {
      console.log(
        `| ${n} | ${ours.nodes} | ${ours.frames}/${bare.frames} | ${fixed(ours.median)} | ${fixed(ours.p95)} | ${fixed(bare.median)} | ${fixed(bare.p95)} | ${fixed(ours.median / bare.median, 2)} | ${fixed(ours.p95 / bare.p95, 2)} |`,
      );
    }
    console.log('\nRoute change to first drawn frame');
    console.log('| file stars | first frame (ms) | of which index fetch and graph (ms) |\n|---:|---:|---:|');
    for (const { n, ms, graphMs } of routes) console.log(`| ${n} | ${fixed(ms, 0)} | ${fixed(graphMs, 0)} |`);
    console.log('\nChunks the map loads');
    console.log('| chunk | size | gzip |\n|---|---:|---:|');
    for (const { name, raw, gzip } of chunks) console.log(`| ${name} | ${kb(raw)} | ${kb(gzip)} |`);
  } finally {
    await browser.close();
  }
}

await main();
