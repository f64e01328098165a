// The views in a small window in Debian's Chromium, measured the way a user
// meets them: the page header keeps to one line and its title whole, a select
// in the header is as wide as its options. Screenshots go to artifacts/.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, newPage } from './support/browser.mjs';
import { REPO, startEngine } from './support/engine.mjs';

const ARTIFACTS = join(REPO, 'artifacts');
const SMALL = { width: 800, height: 560 };
const WIDE = { width: 1440, height: 900 };
const LONG_TITLE = 'Garden planner with a rather long project name for wrapping';

let engine;
let browser;
let slug;

before(async () => {
  await mkdir(ARTIFACTS, { recursive: true });
  engine = await startEngine();
  browser = await launchBrowser();
  slug = (await engine.api('POST', '/projects', { title: LONG_TITLE })).slug;
  await engine.api('POST', '/projects', { title: 'Docs' });
  await engine.api('GET', `/projects/${slug}/brief?budget=1500`); // a served brief saves tokens
});

after(async () => {
  await browser?.close();
  await engine?.stop();
});

async function open(t, size, hash) {
  const page = await newPage(browser);
  t.after(() => page.context().close());
  await page.setViewportSize(size);
  await page.addInitScript(() => localStorage.setItem('quillanthorpe.settings', JSON.stringify({ reducedMotion: true })));
  await page.goto(engine.appUrl);
  await page.getByRole('navigation', { name: 'Main' }).waitFor();
  // The landing redirect comes first; then the route is the test's own.
  await page.waitForFunction(() => window.location.hash.startsWith('#/cluster/'));
  await page.evaluate((to) => (window.location.hash = to), hash);
  await page.waitForFunction((to) => window.location.hash === to, hash);
  return page;
}

/** The header's height and, for the crumb and the title, whether their text is cut. */
const header = (page) =>
  page.evaluate(() => {
    const bar = document.querySelector('.topbar');
    const cut = (el) => el.scrollWidth > el.clientWidth;
    return {
      height: bar.getBoundingClientRect().height,
      crumbCut: cut(bar.querySelector('.crumb')),
      titleCut: cut(bar.querySelector('h1')),
      crumbTip: bar.querySelector('.crumb').title,
    };
  });

describe('page header', () => {
  test('a long crumb ends on one line and the title stays whole in a small window', async (t) => {
    const page = await open(t, SMALL, `#/brief/${slug}`);
    await page.locator('pre.brief-text').waitFor();
    const m = await header(page);
    assert.ok(m.height < 70, `header ${m.height} px high`);
    assert.deepEqual([m.crumbCut, m.titleCut, m.crumbTip], [true, false, LONG_TITLE]);
    await page.screenshot({ path: join(ARTIFACTS, 'small-brief-header.png') });
  });

  for (const size of [WIDE, SMALL]) {
    test(`at ${size.width} × ${size.height} the project select is no wider than its options need`, async (t) => {
      const page = await open(t, size, '#/health');
      const select = page.getByRole('combobox', { name: 'Project' });
      await select.waitFor();
      const m = await page.evaluate(() => ({
        select: document.querySelector('.topbar select').getBoundingClientRect().width,
        bar: document.querySelector('.topbar').getBoundingClientRect().width,
      }));
      assert.ok(m.select <= 320, `select ${m.select} px of ${m.bar}`);
      assert.equal((await header(page)).titleCut, false);
    });
  }
});

describe('first-run guide', () => {
  test('in a small window each step opens at its heading', async (t) => {
    const page = await open(t, SMALL, '#/welcome');
    const headingTop = (name) =>
      page.getByRole('heading', { name }).evaluate((h) => h.getBoundingClientRect().top - h.closest('.onboard-step').getBoundingClientRect().top);
    await page.getByRole('heading', { name: 'Set up your first project in about a minute' }).waitFor();
    assert.ok((await headingTop('Set up your first project in about a minute')) >= 0);
    await page.screenshot({ path: join(ARTIFACTS, 'small-welcome.png') });
    await page.getByRole('button', { name: /^Start/ }).click();
    await page.getByLabel('Project name').waitFor();
    assert.ok((await headingTop('Name your project')) >= 0);
    assert.equal(await page.evaluate(() => document.activeElement?.id || document.activeElement?.name), await page.getByLabel('Project name').evaluate((el) => el.id || el.name));
  });
});

describe('activity log', () => {
  for (const size of [WIDE, SMALL]) {
    test(`at ${size.width} × ${size.height} the timeline filters stay inside their card and the project bars keep their track`, async (t) => {
      const page = await open(t, size, '#/activity');
      const card = page.getByRole('region', { name: 'Timeline' });
      await card.getByRole('combobox', { name: 'Filter by project' }).waitFor();
      const m = await card.evaluate((el) => ({
        card: el.getBoundingClientRect().right,
        selects: [...el.querySelectorAll('.filters select')].map((s) => s.getBoundingClientRect().right),
      }));
      for (const right of m.selects) assert.ok(right <= m.card, `a select ends at ${right}, the card at ${m.card}`);
      // Each project's bar keeps a track wide enough to read.
      const track = await page.getByRole('region', { name: 'Saved by project' }).locator('.track').first();
      assert.ok((await track.boundingBox()).width >= 100, `track ${(await track.boundingBox()).width} px wide`);
      if (size === SMALL) {
        await card.scrollIntoViewIfNeeded();
        await page.screenshot({ path: join(ARTIFACTS, 'small-activity-filters.png') });
      }
    });
  }
});
