// Benchmark: live activity through the real event stream into a page with the
// app state mounted, in Debian's Chromium against the engine stand-in.
//
//   node bench/web-stream.mjs [--rate 1000] [--seconds 10]
//
// Events are recorded through the stand-in at the given rate; the page counts
// what reaches its subscribers and watches for long main-thread tasks. It
// passes when every event arrives exactly once and no task reaches 50 ms.
import { parseArgs } from 'node:util';
import { launchBrowser, newPage } from '../web/e2e/support/browser.mjs';
import { startEngine } from '../web/e2e/support/engine.mjs';
import { buildPage, serveBuiltPage } from '../web/e2e/support/built-page.mjs';

const { values } = parseArgs({
  options: {
    rate: { type: 'string', default: '1000' },
    seconds: { type: 'string', default: '10' },
  },
});
const RATE = Number(values.rate);
const SECONDS = Number(values.seconds);
const TOTAL = RATE * SECONDS;
const LONG_TASK_MS = 50;


// The page: the production provider and browser adapter, a view that renders
// from the state on every event, and a subscriber that counts deliveries.
const ENTRY_SOURCE = `
import { createElement as h, useEffect } from 'react';
import { createRoot } from 'react-dom/client';
import { browserAdapter } from '/engine/adapter.ts';
import { useApp } from '/engine/app-state.ts';
import { AppProvider } from '/engine/AppProvider.tsx';

const bench = (window.bench = { delivered: 0, duplicates: 0, seen: new Set(), status: '', stream: '', tasks: [] });
new PerformanceObserver((list) => {
  for (const entry of list.getEntries()) bench.tasks.push({ start: entry.startTime, duration: entry.duration });
}).observe({ type: 'longtask', buffered: true });
// Frame gaps show the sub-50 ms picture that long-task entries leave out.
bench.frames = [];
(function frame(last) {
  requestAnimationFrame((now) => {
    bench.frames.push({ start: last, gap: now - last });
    frame(now);
  });
})(performance.now());

function Live() {
  const app = useApp();
  bench.status = app.status;
  bench.stream = app.stream;
  useEffect(
    () =>
      app.subscribe((event) => {
        bench.delivered += 1;
        if (bench.seen.has(event.file_id)) bench.duplicates += 1;
        else bench.seen.add(event.file_id);
      }),
    [app.subscribe],
  );
  return h('main', null,
    h('p', null, app.status + ' / ' + app.stream + ' / write tick ' + app.writeTick),
    h('p', null, [...app.presence.keys()].join(', ')),
    h('ol', null, app.events.slice(0, 20).map((event) => h('li', { key: event.file_id }, event.agent + ' ' + event.action + ' ' + event.file_id))),
  );
}

createRoot(document.getElementById('root')).render(h(AppProvider, { adapter: browserAdapter() }, h(Live)));
`;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function waitFor(page, check, timeoutMs, arg) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await page.evaluate(check, arg);
    if (value) return value;
    if (Date.now() > deadline) return null;
    await sleep(50);
  }
}

async function main() {
  const files = await buildPage(ENTRY_SOURCE);
  const engine = await startEngine({ requireDist: false });
  const browser = await launchBrowser();
  try {
    const page = await newPage(browser);
    // The page is served from the engine's own origin, so it reaches the API as the real page does.
    await serveBuiltPage(page, `${engine.origin}/bench/`, files);
    await page.goto(`${engine.origin}/bench/index.html#token=${encodeURIComponent(engine.token)}`);
    const live = await waitFor(page, () => window.bench?.stream === 'live', 15_000);
    if (!live) throw new Error(`the page did not go live: ${JSON.stringify(await page.evaluate(() => ({ ...window.bench, seen: undefined })))}\n${page.problems.join('\n')}`);

    const pageStarted = await page.evaluate(() => performance.now());
    const started = performance.now();
    let sent = 0;
    let failures = 0;
    const inFlight = new Set();
    // Each millisecond slot is paced against the wall clock, so a slow tick catches up.
    while (sent < TOTAL) {
      const due = Math.min(TOTAL, Math.floor(((performance.now() - started) / 1000) * RATE) + 1);
      while (sent < due) {
        const seq = sent;
        sent += 1;
        const request = engine
          .pushAction({ agent: `agent-${seq % 8}`, action: 'read', file: `B${String(seq).padStart(6, '0')}` })
          .catch(() => (failures += 1))
          .finally(() => inFlight.delete(request));
        inFlight.add(request);
      }
      await sleep(1);
    }
    await Promise.all(inFlight);
    const pushSeconds = (performance.now() - started) / 1000;
    await waitFor(page, (total) => window.bench.seen.size >= total, 10_000, TOTAL);
    await sleep(500); // late duplicates would show now
    // Long tasks while the events came in; the page's own start-up is not part of it.
    const figures = await page.evaluate((from) => {
      const tasks = window.bench.tasks.filter((task) => task.start >= from);
      return {
        delivered: window.bench.delivered,
        distinct: window.bench.seen.size,
        duplicates: window.bench.duplicates,
        longTasks: tasks.length,
        longestTaskMs: Math.round(Math.max(0, ...tasks.map((task) => task.duration))),
        longestFrameGapMs: Math.round(Math.max(0, ...window.bench.frames.filter((f) => f.start >= from).map((f) => f.gap))),
        startUpLongTasksMs: window.bench.tasks.filter((task) => task.start < from).map((task) => Math.round(task.duration)),
      };
    }, pageStarted);

    const report = {
      rate: RATE,
      seconds: SECONDS,
      sent: TOTAL,
      pushFailures: failures,
      pushSeconds: Number(pushSeconds.toFixed(2)),
      ...figures,
      lost: TOTAL - figures.distinct,
    };
    console.log(JSON.stringify(report, null, 2));
    const ok = failures === 0 && report.lost === 0 && report.duplicates === 0 && figures.longestTaskMs < LONG_TASK_MS;
    console.log(ok ? 'PASS' : 'FAIL');
    process.exitCode = ok ? 0 : 1;
  } finally {
    await browser.close();
    await engine.stop();
  }
}

await main();
