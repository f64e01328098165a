// The cluster map against the engine stand-in in Debian's Chromium, drawn by
// SwiftShader's WebGL: stars and labels in 3D and 2D, an agent's flight after
// a recorded read, the fallback without WebGL 2 and the empty map.
// Screenshots go to artifacts/.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, newPage } from './support/browser.mjs';
import { REPO, startEngine } from './support/engine.mjs';
import { brightPixels, differingPixels, meanBrightness, readPng } from './support/png.mjs';
import { animationsDone, frames, steady } from './support/settle.mjs';

const ARTIFACTS = join(REPO, 'artifacts');
const WIDE = { width: 1440, height: 900 };
const SMALL = { width: 800, height: 560 };
/** Hides everything over the map but the stars, for counting drawn pixels. */
const STARS_ONLY = '.cluster-hud, .cluster-bottom, .side-panel, .star-label, .astronaut-label, .sidebar { visibility: hidden !important; }';
/** Hides the renderer's pictures too, leaving the map's background. */
const NO_STARS = '.cluster canvas { visibility: hidden !important; }';

let engine;
let browser;
const slugs = [];

const atlasFiles = [
  ['tasks/T1.md', 'task', 'active', 'Payments screen', 'Card payments with the store SDK. See [[D1]] and [[N1]].'],
  ['tasks/T2.md', 'task', 'blocked', 'Store review', 'Waiting for the review. [[T1]]'],
  ['tasks/T3.md', 'task', 'done', 'Login screen', 'Done. [[D1]]'],
  ['decisions/D1.md', 'decision', 'active', 'Use the native SDK', 'Decided with [[N1]].'],
  ['notes/N1.md', 'note', 'active', 'Store guidelines', 'Notes on the guidelines.'],
  ['notes/N2.md', 'note', 'archived', 'Old ideas', 'Kept for later.'],
  ['segments/S1.md', 'segment', 'active', 'Checkout flow', 'The checkout. [[T1]]'],
];

async function writeFile(slug, [path, type, status, title, body]) {
  const content = `---\ntype: ${type}\nstatus: ${status}\ntitle: ${title}\nsummary: ${title} in short.\n---\n# ${title}\n\n${body}\n`;
  await engine.api('POST', `/projects/${slug}/files`, { path, content, base_version: '' });
}

async function shot(page, name) {
  await page.screenshot({ path: join(ARTIFACTS, `${name}.png`) });
}

async function openMap(t, { size = WIDE, hash = '', init, reducedMotion = false } = {}) {
  const page = await newPage(browser);
  t.after(() => page.context().close());
  await page.setViewportSize(size);
  if (reducedMotion) await page.emulateMedia({ reducedMotion: 'reduce' });
  if (init) await page.addInitScript(init);
  await page.goto(engine.appUrl);
  await page.getByRole('navigation', { name: 'Main' }).waitFor();
  if (hash) await page.evaluate((h) => (window.location.hash = h), hash);
  await page.getByRole('application', { name: /^Cluster map/ }).waitFor();
  return page;
}

/** A picture of the map with the given style sheet added. */
async function mapWith(page, css) {
  const style = await page.addStyleTag({ content: css });
  await frames(page);
  const png = readPng(await page.locator('.cluster').screenshot());
  await style.evaluate((node) => node.remove());
  return png;
}

/** Bright pixels of the map with the overlays hidden: the stars on the dark theme's night sky. */
async function drawnPixels(page) {
  return brightPixels(await mapWith(page, STARS_ONLY));
}

/** Pixels the renderer draws over the map's background, whatever the theme's colours. */
async function starPixels(page) {
  const stars = await mapWith(page, STARS_ONLY);
  return differingPixels(stars, await mapWith(page, `${STARS_ONLY} ${NO_STARS}`));
}

/** Polls `count` (frame by frame) until it passes `least`, and gives the last count. */
async function atLeast(page, count, least, timeout = 30_000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await count(page);
    if (value > least || Date.now() > deadline) return value;
    await frames(page, 1);
  }
}

/** Once the camera's framing move and the layout are over, the system labels stay where they are. */
const mapAtRest = (page) => steady(page, () => [...document.querySelectorAll('.star-label.system')].map((label) => label.style.transform));

const fileStars = async (page) => {
  const name = await page.getByRole('application').getAttribute('aria-label');
  return Number(/(\d+) file stars/.exec(name)?.[1] ?? -1);
};

before(async () => {
  await mkdir(ARTIFACTS, { recursive: true });
  engine = await startEngine();
  browser = await launchBrowser({ webgl: true });
  for (const title of ['Atlas mobile app', 'Quill docs', 'Orbit station']) {
    const created = await engine.api('POST', '/projects', { title, goal: `${title}: the goal.` });
    slugs.push(created.slug);
  }
  for (const file of atlasFiles) await writeFile(slugs[0], file);
  await writeFile(slugs[1], ['notes/HB.md', 'note', 'active', 'Handbook outline', 'Chapters.']);
});

after(async () => {
  await browser?.close();
  await engine?.stop();
});

describe('3D map', () => {
  test('draws the stars and labels of every system', async (t) => {
    const page = await openMap(t, { hash: `/cluster/${slugs[0]}` });
    await page.locator('.star-label.system').nth(2).waitFor();
    await page.waitForFunction(() => document.querySelector('.cluster canvas') !== null);
    await mapAtRest(page);
    const labels = await page.locator('.star-label.system').allInnerTexts();
    assert.deepEqual([...labels].sort(), ['Atlas mobile app', 'Orbit station', 'Quill docs']);
    assert.ok((await fileStars(page)) >= atlasFiles.length, 'the current system is open');
    await shot(page, 'cluster-3d-dark');
    const pixels = await drawnPixels(page);
    assert.ok(pixels > 500, `only ${pixels} bright pixels`);
  });

  test("a star's label passes under the map's cards, never over them", async (t) => {
    const page = await openMap(t, { hash: `/cluster/${slugs[0]}` });
    await page.locator('.star-label.system').nth(2).waitFor();
    await mapAtRest(page);
    // The label renderer numbers labels by depth, up to the number of labels
    // in the scene: one of a map of 2,000 files, moved over the first card.
    const hit = await page.evaluate(() => {
      const front = document.querySelector('.star-label.system');
      front.style.zIndex = '2000';
      const card = document.querySelector('.cluster-hud > *').getBoundingClientRect();
      const x = card.x + card.width / 2;
      const y = card.y + card.height / 2;
      front.style.translate = 'none';
      const box = front.getBoundingClientRect();
      front.style.translate = `${x - box.x - box.width / 2}px ${y - box.y - box.height / 2}px`;
      front.style.pointerEvents = 'auto';
      const top = document.elementFromPoint(x, y);
      return { zIndex: front.style.zIndex, onCard: top?.closest('.cluster-hud') !== null, top: top?.className ?? '' };
    });
    assert.ok(hit.onCard, `a label of z-index ${hit.zIndex} covers the card: ${hit.top}`);
  });
});

describe('2D map', () => {
  test('the 2D button swaps the renderer, which draws the stars and keeps the choice', async (t) => {
    const page = await openMap(t, { hash: `/cluster/${slugs[0]}` });
    const renderer = page.getByRole('group', { name: 'Renderer' });
    await renderer.getByRole('button', { name: '2D' }).click();
    await page.waitForFunction(() => document.querySelectorAll('.cluster canvas').length > 1 && !document.querySelector('.star-label'));
    assert.equal(await renderer.getByRole('button', { name: '2D' }).getAttribute('aria-pressed'), 'true');
    const pixels = await atLeast(page, drawnPixels, 500);
    await shot(page, 'cluster-2d-dark');
    assert.ok(pixels > 500, `only ${pixels} bright pixels`);
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('quillanthorpe.settings') ?? '{}').renderer);
    assert.equal(stored, '2d');
    await page.keyboard.press('Shift+Digit2');
    await page.locator('.star-label.system').first().waitFor();
    assert.equal(await renderer.getByRole('button', { name: '3D' }).getAttribute('aria-pressed'), 'true');
  });
});

describe('agents', () => {
  // With reduced motion a figure moves in one step, so where it stands can be
  // read at once; its flight and bob are the 3D renderer's own tests.
  test('a recorded read opens the other system and moves a figure to the file, then to the system', async (t) => {
    const page = await openMap(t, { hash: `/cluster/${slugs[0]}`, reducedMotion: true });
    await page.locator('.star-label.system').nth(2).waitFor();
    await mapAtRest(page);
    const before = await fileStars(page);
    await engine.record({ action: 'read', agent: 'codex', project: slugs[1], file: 'HB', tool: 'read_file', client: 'codex' });
    const chip = page.locator('.agent-chip', { hasText: 'Codex' });
    await chip.waitFor();
    assert.match(await chip.innerText(), /reading HB/);
    await page.waitForFunction((n) => /(\d+) file stars/.exec(document.querySelector('.cluster').getAttribute('aria-label'))[1] > n, before);
    const label = page.locator('.astronaut-label', { hasText: 'Codex' });
    await label.waitFor();
    await page.waitForFunction(() => Number(document.querySelector('.astronaut-label').style.opacity) === 1, null, { timeout: 60_000 });
    // The other system opened around the file, and the camera took it in.
    await mapAtRest(page);
    const atFile = await label.boundingBox();
    await shot(page, 'cluster-3d-agent');
    await engine.record({ action: 'read', agent: 'codex', project: slugs[2], tool: 'brief', client: 'codex' });
    await page.locator('.agent-chip', { hasText: `reading ${slugs[2]}` }).waitFor();
    await mapAtRest(page);
    const atSystem = await label.boundingBox();
    const moved = Math.hypot(atSystem.x - atFile.x, atSystem.y - atFile.y);
    assert.ok(moved > 20, `the figure moved only ${moved} px`);
  });
});

describe('fallback and empty map', () => {
  test('without WebGL 2 the map stays 2D and the 2D button stays pressed', async (t) => {
    const page = await openMap(t, {
      hash: `/cluster/${slugs[0]}`,
      init: () => {
        const original = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return kind === 'webgl2' ? null : original.call(this, kind, ...rest);
        };
      },
    });
    const renderer = page.getByRole('group', { name: 'Renderer' });
    await renderer.getByRole('button', { name: '3D' }).click();
    // The choice is kept for a host that can draw 3D, and the map redrawn for this one.
    await page.waitForFunction(() => JSON.parse(localStorage.getItem('quillanthorpe.settings') ?? '{}').renderer === '3d');
    await frames(page);
    assert.equal(await renderer.getByRole('button', { name: '2D' }).getAttribute('aria-pressed'), 'true');
    assert.equal(await page.locator('.star-label').count(), 0);
    const pixels = await atLeast(page, drawnPixels, 500);
    assert.ok(pixels > 500, `only ${pixels} bright pixels`);
  });

  test('no projects: the empty state, and no renderer is loaded', async (t) => {
    const empty = await startEngine();
    t.after(() => empty.stop());
    const page = await newPage(browser);
    t.after(() => page.context().close());
    const loaded = [];
    page.on('request', (request) => loaded.push(request.url()));
    await page.setViewportSize(WIDE);
    await page.goto(empty.appUrl);
    await page.waitForFunction(() => window.location.hash.startsWith('#/welcome'));
    await page.evaluate(() => (window.location.hash = '/cluster'));
    await page.getByRole('heading', { name: 'No star systems yet' }).waitFor();
    // The view's effects have run by the second frame: a renderer it loaded would be asked for by then.
    await frames(page);
    assert.deepEqual(loaded.filter((url) => /Scene3D|Flat2D|graph3d|graph2d/.test(url)), []);
    await shot(page, 'cluster-empty');
  });
});

describe('looks', () => {
  test('the light theme lights the sky and draws the stars on it in 3D and 2D, with an agent at work', async (t) => {
    const page = await openMap(t, { hash: `/cluster/${slugs[0]}` });
    await page.locator('.star-label.system').first().waitFor();
    const darkSky = meanBrightness(await mapWith(page, `${STARS_ONLY} ${NO_STARS}`));
    await page.getByRole('button', { name: /Toggle theme/ }).click();
    await page.waitForFunction(() => document.documentElement.dataset.theme === 'light');
    await engine.record({ action: 'write', agent: 'claude', project: slugs[0], file: 'T1', tool: 'write_file', client: 'claude_code' });
    await page.locator('.astronaut-label', { hasText: 'Claude' }).waitFor();
    await page.locator('.agent-chip', { hasText: 'writing T1' }).waitFor();
    await mapAtRest(page);
    await shot(page, 'cluster-3d-light');
    const lightSky = meanBrightness(await mapWith(page, `${STARS_ONLY} ${NO_STARS}`));
    assert.ok(lightSky > darkSky + 100, `the sky's mean brightness went from ${darkSky} to only ${lightSky}`);
    const stars3d = await starPixels(page);
    assert.ok(stars3d > 500, `the 3D map drew only ${stars3d} pixels`);

    await page.getByRole('group', { name: 'Renderer' }).getByRole('button', { name: '2D' }).click();
    await page.waitForFunction(() => document.querySelectorAll('.cluster canvas').length > 1 && !document.querySelector('.star-label'));
    const stars2d = await atLeast(page, starPixels, 500);
    assert.ok(stars2d > 500, `the 2D map drew only ${stars2d} pixels`);
    await shot(page, 'cluster-2d-light');
  });

  test('a small window with the side panel; Enter twice opens the file page', async (t) => {
    const page = await openMap(t, { size: SMALL, hash: `/cluster/${slugs[0]}` });
    await page.locator('.star-label.system').first().waitFor();
    await mapAtRest(page);
    await page.getByRole('application').focus();
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Enter');
    const panel = page.getByRole('complementary', { name: 'Star details' });
    await panel.waitFor();
    await animationsDone(page);
    await mapAtRest(page);
    await shot(page, 'cluster-3d-dark-small');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.location.hash.startsWith('#/file/'));
  });
});
