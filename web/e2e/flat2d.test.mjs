// The 2D renderer on its own in Debian's Chromium: clicks on stars, agent
// markers and the stage, the highlight and camera of a selection, and markers
// that go with new data. Tests read the renderer through `window.flat`.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { mapPageFixture } from './support/built-page.mjs';
import { readPng } from './support/png.mjs';
import { frames } from './support/settle.mjs';

const ORIGIN = 'http://flat.test/';

const SOURCE = `
import { buildClusterGraph } from '/views/cluster/graph.ts';
import { Flat2D } from '/views/cluster/Flat2D.ts';

const project = (slug) => ({ slug, title: slug.toUpperCase(), status: 'active', summary: '', updated: '', files: 2, plan: {} });
const entry = (id, type, title = id) => ({ id, type, status: 'active', title, summary: '', tokens: 400, updated: '', version: 'v' });
const { nodes, links } = buildClusterGraph(
  [project('alpha'), project('beta')],
  new Map([['alpha', [entry('PLAN', 'plan'), entry('T1', 'task', 'Payments screen')]], ['beta', [entry('N1', 'note')]]]),
  new Set(['alpha', 'beta']),
);

window.flat = {
  selected: [],
  start() {
    this.scene = new Flat2D(document.getElementById('map'), { onSelect: (node) => this.selected.push(node ? node.id : null) });
    this.scene.reducedMotion = true;
    this.scene.setData(nodes, links);
  },
  again() {
    this.scene.setData(nodes, links);
  },
  /** Where a node of the graph is on the page. */
  at(id) {
    const sigma = this.scene.sigma;
    const shown = sigma.getNodeDisplayData(id);
    const point = sigma.framedGraphToViewport(shown);
    const box = document.getElementById('map').getBoundingClientRect();
    return { x: box.left + point.x, y: box.top + point.y };
  },
  has(id) {
    return this.scene.graph.hasNode(id);
  },
  attributes(id) {
    return this.scene.graph.getNodeAttributes(id);
  },
  camera() {
    return this.scene.sigma.getCamera().getState();
  },
};
`;

const fixture = mapPageFixture(SOURCE, ORIGIN);
before(fixture.setUp);
after(fixture.tearDown);

async function flatMap(t) {
  const page = await fixture.open(t, { width: 900, height: 700 });
  await page.waitForFunction(() => window.flat !== undefined);
  await page.evaluate(() => window.flat.start());
  // Stars have places on the page once the first picture is drawn.
  await page.waitForFunction(() => window.flat.scene.sigma.getNodeDisplayData('sys:alpha') !== undefined);
  await frames(page);
  return page;
}

/**
 * Clicks at a point, then waits until the library's double-click time has run
 * out (its count of recent clicks is back at 0), so the next click counts as
 * a click of its own.
 */
async function clickAt(page, x, y) {
  await page.mouse.click(x, y);
  await page.waitForFunction(() => window.flat.scene.sigma.getMouseCaptor().clicks === 0);
}

/** Waits until the camera is at the given zoom and a picture has been drawn from there. */
async function zoomedTo(page, ratio) {
  await page.waitForFunction((r) => window.flat.camera().ratio === r, ratio).catch(() => undefined);
  await frames(page);
}

const click = async (page, id) => {
  const { x, y } = await page.evaluate((node) => window.flat.at(node), id);
  await clickAt(page, x, y);
};

test('clicks select a star, none for an agent marker or the empty stage', async (t) => {
  const page = await flatMap(t);
  await page.evaluate(() => window.flat.scene.agentEvent('codex', 'beta', 'N1'));
  await page.waitForFunction(() => window.flat.scene.sigma.getNodeDisplayData('agent:codex') !== undefined);
  await frames(page);
  await click(page, 'sys:alpha');
  await click(page, 'agent:codex');
  await clickAt(page, 5, 5);
  assert.deepEqual(await page.evaluate(() => window.flat.selected), ['sys:alpha', null, null]);
});

test('an agent marker sits beside its star with its label, goes with new data and with agentGone', async (t) => {
  const page = await flatMap(t);
  const marker = await page.evaluate(() => {
    window.flat.scene.agentEvent('codex', 'alpha', 'MISSING');
    return { marker: window.flat.attributes('agent:codex'), star: window.flat.attributes('sys:alpha') };
  });
  assert.equal(marker.marker.x, marker.star.x + 12);
  assert.equal(marker.marker.y, marker.star.y + 12);
  assert.equal(marker.marker.label, '◉ Codex');
  assert.equal(marker.marker.forceLabel, true);
  assert.equal(await page.evaluate(() => (window.flat.scene.agentEvent('claude', 'nowhere', 'X'), window.flat.has('agent:claude'))), false);
  assert.equal(await page.evaluate(() => (window.flat.again(), window.flat.has('agent:codex'))), false);
  await page.evaluate(() => window.flat.scene.agentEvent('codex', 'alpha', 'T1'));
  assert.equal(await page.evaluate(() => (window.flat.scene.agentGone('codex'), window.flat.has('agent:codex'))), false);
});

test('select highlights the star and zooms to it; an unknown id only clears the highlight', async (t) => {
  const page = await flatMap(t);
  const before = await page.evaluate(() => window.flat.camera());
  await page.evaluate(() => window.flat.scene.select('alpha/T1'));
  await zoomedTo(page, 0.5);
  const selected = await page.evaluate(() => ({ camera: window.flat.camera(), on: window.flat.attributes('alpha/T1').highlighted }));
  assert.equal(selected.on, true);
  assert.equal(selected.camera.ratio, 0.5);
  assert.notDeepEqual(selected.camera, before);
  await page.evaluate(() => window.flat.scene.select('nowhere'));
  const cleared = await page.evaluate(() => ({ camera: window.flat.camera(), on: window.flat.attributes('alpha/T1').highlighted }));
  assert.equal(cleared.on, undefined);
  assert.deepEqual(cleared.camera, selected.camera);
  await page.evaluate(() => window.flat.scene.fit());
  await zoomedTo(page, 1);
  assert.deepEqual(await page.evaluate(() => window.flat.camera()), { x: 0.5, y: 0.5, ratio: 1, angle: 0 });
});

test('a selected star\'s label is the theme\'s text on the theme\'s surface, readable in the dark theme', async (t) => {
  const page = await flatMap(t);
  await page.evaluate(() => window.flat.scene.select('alpha/T1'));
  await zoomedTo(page, 0.5);
  const star = await page.evaluate(() => window.flat.at('alpha/T1'));
  // Inside the label's box: right of the star, along the middle of the text.
  const png = readPng(await page.screenshot({ clip: { x: star.x + 16, y: star.y - 4, width: 60, height: 8 } }));
  let dark = 0;
  let light = 0;
  for (let i = 0; i < png.width * png.height; i++) {
    const [r, g, b] = png.data.subarray(i * png.channels, i * png.channels + 3);
    const lum = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    if (lum < 90) dark++;
    if (lum > 170) light++;
  }
  assert.ok(dark > 100, `the box is the dark surface (${dark} dark pixels)`);
  assert.ok(light > 15, `the text is light on it (${light} light pixels)`);
});
