// The 3D renderer on its own in Debian's Chromium (SwiftShader's WebGL): data
// patched in place, astronauts' flights, fades and labels, reduced motion and
// the frame meter. The page holds one scene over a small graph built by the
// interface's own graph model; tests read the scene's state through `window.map`.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { mapPageFixture } from './support/built-page.mjs';
import { readPng } from './support/png.mjs';
import { frames, steady } from './support/settle.mjs';

const ORIGIN = 'http://scene.test/';

const SOURCE = `
import { buildClusterGraph } from '/views/cluster/graph.ts';
import { Scene3D } from '/views/cluster/Scene3D.ts';
import { astronautMotion } from '/views/cluster/astronaut.ts';
import { fileRadius } from '/views/cluster/starObjects.ts';

const project = (slug, title) => ({ slug, title, status: 'active', summary: '', updated: new Date().toISOString(), files: 3, plan: {} });
const entry = (id, type, over = {}) => ({ id, type, status: 'active', title: id, summary: '', tokens: 300, updated: new Date().toISOString(), version: 'v', ...over });

window.map = {
  projects: [project('alpha', 'Alpha'), project('beta', 'Beta')],
  files: new Map([
    ['alpha', [entry('PLAN', 'plan', { links: ['T1'] }), entry('T1', 'task'), entry('N1', 'note')]],
    ['beta', [entry('B1', 'note')]],
  ]),
  selected: [],
  graph(over) {
    const files = new Map(this.files);
    for (const [slug, list] of Object.entries(over ?? {})) files.set(slug, list);
    return buildClusterGraph(this.projects, files, new Set(['alpha', 'beta']));
  },
  /** With calm, no star pulses: nothing on the map moves once it has settled. */
  start(reducedMotion = false, calm = false) {
    this.scene = new Scene3D(document.getElementById('map'), { onSelect: (node) => this.selected.push(node?.id ?? null) });
    this.scene.reducedMotion = reducedMotion;
    this.scene.setHome('alpha');
    const { nodes, links } = this.graph(calm ? { alpha: this.files.get('alpha').map((e) => ({ ...e, status: 'planned' })) } : undefined);
    this.scene.setData(nodes, links);
  },
  node(id) {
    const n = this.scene.byId.get(id);
    return n && { x: n.x, y: n.y, z: n.z, color: n.color, title: n.title };
  },
  astronaut(agent) {
    const a = this.scene.astronauts.get(agent);
    if (!a) return null;
    const p = a.group.position;
    return { x: p.x, y: p.y, z: p.z, to: { ...a.to }, fade: a.fade, dur: a.dur, trail: a.trail.material.opacity, label: a.label.element.textContent, html: a.label.element.innerHTML, translate: a.label.element.style.translate };
  },
  /** Whether the figure is flying or fading ("moving"), or has landed ("bobbing", or "still" with reduced motion). */
  motion(agent) {
    return astronautMotion(this.scene.astronauts.get(agent), performance.now(), this.scene.reducedMotion);
  },
  camera() {
    const p = this.scene.graph.camera().position;
    return { x: p.x, y: p.y, z: p.z };
  },
  /** Where a node is on the page, and whether it lies inside the view. */
  screen(id) {
    const n = this.scene.byId.get(id);
    const camera = this.scene.graph.camera();
    camera.updateMatrixWorld();
    const p = camera.position.clone().set(n.x, n.y, n.z).project(camera);
    const box = document.getElementById('map').getBoundingClientRect();
    return { x: box.left + ((p.x + 1) / 2) * box.width, y: box.top + ((1 - p.y) / 2) * box.height, inView: Math.abs(p.x) < 1 && Math.abs(p.y) < 1 && p.z < 1 };
  },
  /** How wide a file star's sphere is on the page, in CSS pixels. */
  sphereWidth(id) {
    const n = this.scene.byId.get(id);
    const camera = this.scene.graph.camera();
    const distance = camera.position.distanceTo(camera.position.clone().set(n.x, n.y, n.z));
    const height = document.getElementById('map').getBoundingClientRect().height;
    return (2 * fileRadius(n) * height) / (2 * Math.tan((camera.fov * Math.PI) / 360) * distance);
  },
  /** Counts the pictures the scene draws from now on. */
  countDraws() {
    const renderer = this.scene.graph.renderer();
    const render = renderer.render.bind(renderer);
    this.draws = 0;
    renderer.render = (...args) => {
      this.draws += 1;
      return render(...args);
    };
  },
  frames(n) {
    return new Promise((resolve) => {
      const step = () => (n-- <= 0 ? resolve() : requestAnimationFrame(step));
      requestAnimationFrame(step);
    });
  },
};
`;

const fixture = mapPageFixture(SOURCE, ORIGIN);
before(fixture.setUp);
after(fixture.tearDown);

async function settledScene(t, { reducedMotion = false, calm = false } = {}) {
  const page = await fixture.open(t, { width: 1000, height: 700 });
  await page.waitForFunction(() => window.map !== undefined);
  await page.evaluate(([reduced, still]) => window.map.start(reduced, still), [reducedMotion, calm]);
  await page.waitForFunction(() => window.map.scene.settled, null, { timeout: 60_000 });
  await steady(page, () => window.map.camera()); // the framing move
  return page;
}

const distance = (a, b) => Math.hypot(a.x - b.x, a.y - b.y, a.z - b.z);

describe('data', () => {
  test('data of the same shape recolours and renames in place: no new layout, no camera move', async (t) => {
    const page = await settledScene(t);
    const before = await page.evaluate(() => ({ t1: window.map.node('alpha/T1'), camera: window.map.camera() }));
    await page.evaluate(() => {
      const { nodes, links } = window.map.graph({ alpha: [
        { id: 'PLAN', type: 'plan', status: 'active', title: 'PLAN', summary: '', tokens: 300, updated: new Date().toISOString(), version: 'v', links: ['T1'] },
        { id: 'T1', type: 'task', status: 'blocked', title: 'Renamed', summary: '', tokens: 300, updated: new Date().toISOString(), version: 'v' },
        { id: 'N1', type: 'note', status: 'active', title: 'N1', summary: '', tokens: 300, updated: new Date().toISOString(), version: 'v' },
      ] });
      window.map.scene.setData(nodes, links);
    });
    await page.evaluate(() => window.map.frames(10));
    const afterPatch = await page.evaluate(() => ({ t1: window.map.node('alpha/T1'), camera: window.map.camera(), settled: window.map.scene.settled }));
    assert.equal(afterPatch.t1.color, '#f0735a');
    assert.equal(afterPatch.t1.title, 'Renamed');
    assert.ok(distance(afterPatch.t1, before.t1) < 0.01, 'the star stayed where it was');
    assert.ok(distance(afterPatch.camera, before.camera) < 0.01, 'the camera stayed');
    assert.equal(afterPatch.settled, true);
  });

  test('a new file starts near its system star, and the view is framed again once the layout stops', async (t) => {
    const page = await settledScene(t);
    const start = await page.evaluate(() => {
      const list = [...window.map.files.get('alpha'), { id: 'N2', type: 'note', status: 'active', title: 'N2', summary: '', tokens: 30, updated: '', version: 'v' }];
      const { nodes, links } = window.map.graph({ alpha: list });
      const system = window.map.node('sys:alpha');
      window.map.scene.setData(nodes, links);
      return { system, star: window.map.node('alpha/N2'), settled: window.map.scene.settled };
    });
    assert.equal(start.settled, false);
    for (const axis of ['x', 'y', 'z']) assert.ok(Math.abs(start.star[axis] - start.system[axis]) <= 10, `${axis} within 10 units`);
    await page.waitForFunction(() => window.map.scene.settled, null, { timeout: 60_000 });
  });
});

describe('astronauts', () => {
  test('an agent flies to the file it touched, bobs over it, and fades out after it is gone', async (t) => {
    const page = await settledScene(t);
    await page.evaluate(() => window.map.scene.agentEvent('codex', 'alpha', 'T1'));
    const born = await page.evaluate(() => window.map.astronaut('codex'));
    assert.ok(born.dur > 0 && born.dur <= 1400, `flight of ${born.dur} ms`);
    // The flight takes its time; the fade-in its frames, however slow they come.
    await page.waitForFunction(() => window.map.motion('codex') === 'bobbing', null, { timeout: 60_000 });
    await frames(page);
    const landed = await page.evaluate(() => ({ a: window.map.astronaut('codex'), star: window.map.node('alpha/T1') }));
    assert.equal(landed.a.fade, 1);
    assert.ok(Math.abs(landed.a.y - (landed.star.y + 7)) <= 1.5, 'over the star, raised by 7');
    assert.ok(distance(landed.a, { ...landed.star, y: landed.star.y + 7 }) <= 4.5, 'bobbing within 3 units');
    assert.equal(landed.a.label, 'Codex');

    // A file that is no star sends it to the system star; a project without a system is ignored.
    await page.evaluate(() => window.map.scene.agentEvent('codex', 'beta', 'NOPE'));
    const toSystem = await page.evaluate(() => ({ a: window.map.astronaut('codex'), sys: window.map.node('sys:beta') }));
    assert.ok(Math.abs(toSystem.a.to.y - (toSystem.sys.y + 18)) < 0.01);
    await page.evaluate(() => window.map.scene.agentEvent('claude', 'nowhere', 'X'));
    assert.equal(await page.evaluate(() => window.map.astronaut('claude')), null);

    await page.evaluate(() => window.map.scene.agentGone('codex'));
    await page.evaluate(() => window.map.frames(36));
    assert.equal(await page.evaluate(() => window.map.astronaut('codex')), null);
    assert.equal(await page.locator('.astronaut-label').count(), 0);
  });

  test('labels of figures on one star stack upward; an id with markup shows as text', async (t) => {
    const page = await settledScene(t);
    await page.evaluate(() => {
      for (const agent of ['claude', 'gemini', '<b>odd</b>']) window.map.scene.agentEvent(agent, 'alpha', 'PLAN');
    });
    await page.waitForFunction(() => ['claude', 'gemini', '<b>odd</b>'].every((agent) => window.map.motion(agent) === 'bobbing'), null, { timeout: 60_000 });
    await frames(page);
    const labels = await page.evaluate(() => ['claude', 'gemini', '<b>odd</b>'].map((a) => window.map.astronaut(a)));
    const lifts = labels.map((a) => (a.translate ? Number(a.translate.split(' ')[1].replace('px', '')) : 0));
    assert.equal(new Set(lifts).size, 3, `three heights: ${lifts}`);
    assert.ok(lifts.every((lift) => lift <= 0), 'lifted, never lowered');
    assert.equal(labels[2].label, '<b>odd</b>');
    assert.ok(!labels[2].html.includes('<b>'));
  });

  test('with reduced motion figures sit on their targets without trails, and the camera moves at once', async (t) => {
    const page = await settledScene(t, { reducedMotion: true });
    await page.evaluate(() => window.map.scene.agentEvent('codex', 'alpha', 'N1'));
    await page.evaluate(() => window.map.frames(2));
    const a = await page.evaluate(() => window.map.astronaut('codex'));
    assert.equal(a.dur, 0);
    assert.ok(distance(a, a.to) < 0.01);
    assert.equal(a.trail, 0);
    const moved = await page.evaluate(async () => {
      window.map.scene.focus('alpha/N1');
      await window.map.frames(2);
      const n = window.map.node('alpha/N1');
      return { camera: window.map.camera(), n };
    });
    const r = Math.hypot(moved.n.x, moved.n.y, moved.n.z) || 1;
    const wanted = { x: moved.n.x + (90 * moved.n.x) / r + 45, y: moved.n.y + 52.5, z: moved.n.z + (90 * moved.n.z) / r + 105 };
    assert.ok(distance(moved.camera, wanted) < 1, 'the camera is at the focus position');
  });
});

describe('the first picture and the frames after it', () => {
  test('new data is framed at once: the home system is in view while the layout still runs', async (t) => {
    const page = await settledScene(t);
    const shown = await page.evaluate(async () => {
      const many = Array.from({ length: 300 }, (_, i) => ({ id: 'M' + i, type: 'note', status: 'active', title: 'M' + i, summary: '', tokens: 30, updated: '', version: 'v' }));
      // The camera looks elsewhere first: at beta alone.
      window.map.scene.focus('sys:beta');
      await window.map.frames(2);
      const { nodes, links } = window.map.graph({ alpha: [...window.map.files.get('alpha'), ...many] });
      window.map.scene.setData(nodes, links);
      for (let i = 0; i < 400 && !window.map.screen('alpha/M7').inView; i++) await window.map.frames(1);
      return { inView: window.map.screen('alpha/M7').inView, settled: window.map.scene.settled };
    });
    assert.equal(shown.inView, true, 'the new stars are on screen');
    assert.equal(shown.settled, false, 'before the layout stopped');
    await page.waitForFunction(() => window.map.scene.settled, null, { timeout: 60_000 });
  });

  test('the layout runs in a worker, and the mouse help never shows', async (t) => {
    const page = await fixture.open(t, { width: 1000, height: 700 });
    await page.addInitScript(() => {
      window.workers = [];
      const Native = window.Worker;
      window.Worker = class extends Native {
        constructor(url, options) {
          super(url, options);
          window.workers.push(String(url));
        }
      };
    });
    await page.reload();
    await page.waitForFunction(() => window.map !== undefined);
    const help = await page.evaluate(() => {
      window.map.start();
      const shown = [...document.querySelectorAll('.scene-nav-info')].filter((el) => getComputedStyle(el).display !== 'none');
      return shown.map((el) => el.textContent);
    });
    assert.deepEqual(help, []);
    await page.waitForFunction(() => window.map.scene.settled, null, { timeout: 60_000 });
    assert.deepEqual(await page.evaluate(() => window.workers.map((url) => /layout\.worker/.test(url))), [true]);
  });

  test('nothing that moves, nothing drawn: neither while idle nor while the page is hidden', async (t) => {
    const page = await settledScene(t, { reducedMotion: true, calm: true });
    await page.evaluate(() => window.map.frames(10));
    const idle = await page.evaluate(async () => {
      window.map.countDraws();
      await window.map.frames(30);
      return window.map.draws;
    });
    assert.equal(idle, 0, 'no picture while nothing changes');
    const hidden = await page.evaluate(async () => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      document.dispatchEvent(new Event('visibilitychange'));
      window.map.scene.agentEvent('codex', 'alpha', 'N1');
      await window.map.frames(30);
      return window.map.draws;
    });
    assert.equal(hidden, 0, 'no picture while hidden');
    const shownAgain = await page.evaluate(async () => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => false });
      document.dispatchEvent(new Event('visibilitychange'));
      await window.map.frames(5);
      return window.map.draws;
    });
    assert.ok(shownAgain > 0, 'drawn again once shown');
  });

  // The glow, rebuilt once the stars have places, once let go of the places'
  // buffer that the file stars draw from too: only their glow showed.
  test("a file star's disc is drawn as wide as its sphere, under its glow and without it", async (t) => {
    const page = await settledScene(t, { reducedMotion: true, calm: true });
    const { x, y, width } = await page.evaluate(() => ({ ...window.map.screen('alpha/T1'), width: window.map.sphereWidth('alpha/T1') }));
    const half = Math.ceil(width);
    /** How many pixels of the row through the star are lit to at least 65 % of its brightest. */
    const litWidth = async () => {
      const row = readPng(await page.screenshot({ clip: { x: Math.round(x) - half, y: Math.round(y), width: 2 * half, height: 1 } }));
      const bright = Array.from({ length: row.width }, (_, i) => Math.max(...row.data.subarray(i * row.channels, i * row.channels + 3)));
      const peak = Math.max(...bright);
      return peak < 60 ? 0 : bright.filter((v) => v >= 0.65 * peak).length;
    };
    const close = (drawn) => Math.abs(drawn - width) <= Math.max(2, 0.2 * width);
    const withGlow = await litWidth();
    await page.evaluate(async () => {
      window.map.scene.glow.visible = false;
      window.map.scene.loop.wake();
      await window.map.frames(3);
    });
    const alone = await litWidth();
    assert.ok(close(withGlow) && close(alone), `the disc is ${withGlow} px wide with its glow, ${alone} px without; its sphere ${width.toFixed(1)} px`);
  });

  test('a click on a star selects it, a click on the sky selects none; the pointer shows over a star', async (t) => {
    const page = await settledScene(t);
    await page.evaluate(() => window.map.frames(3));
    const star = await page.evaluate(() => window.map.screen('alpha/N1'));
    await page.mouse.move(star.x, star.y);
    await page.waitForFunction(() => document.getElementById('map').style.cursor === 'pointer');
    await page.mouse.click(star.x, star.y);
    await page.mouse.click(5, 5);
    await page.waitForFunction(() => window.map.selected.length === 2);
    assert.deepEqual(await page.evaluate(() => window.map.selected), ['alpha/N1', null]);
  });
});

test('the frame meter counts intervals, nodes and draw calls', async (t) => {
  const page = await settledScene(t);
  const stats = await page.evaluate(() => window.map.scene.stats());
  assert.ok(stats.frames > 10 && stats.frames <= 600, `${stats.frames} frames`);
  assert.equal(stats.nodes, 6);
  assert.ok(stats.drawCalls >= 3, `${stats.drawCalls} draw calls`);
  assert.ok(stats.p95Ms >= stats.avgMs * 0.5 && stats.maxMs >= stats.p99Ms && stats.p99Ms >= stats.p95Ms);
});
