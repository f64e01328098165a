// Small layouts of the interface kit in Debian's Chromium, measured the way a
// user meets them: the sidebar at its fixed width and in a short window, and
// the what's-new dialog with names too long for a line. Screenshots go to
// artifacts/.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, newPage } from './support/browser.mjs';
import { REPO, startEngine } from './support/engine.mjs';
import { animationsDone } from './support/settle.mjs';

const ARTIFACTS = join(REPO, 'artifacts');
const SIZES = [
  { width: 1440, height: 900 },
  { width: 800, height: 560 },
];
const LONG_NAME = `Use_the_${'very_'.repeat(24)}long_storage_layout`;

let engine;
let browser;

before(async () => {
  await mkdir(ARTIFACTS, { recursive: true });
  engine = await startEngine();
  browser = await launchBrowser();
  for (let i = 1; i <= 9; i += 1) await engine.api('POST', '/projects', { title: `Garden plot ${i}` });
  const slug = (await engine.api('GET', '/projects')).projects[0].slug;
  await engine.api('POST', `/projects/${slug}/files`, { path: 'decisions/layout.md', content: `---\ntype: decision\ntitle: ${LONG_NAME}\n---\nWhy.\n` });
});

after(async () => {
  await browser?.close();
  await engine?.stop();
});

async function open(t, size, { theme = 'dark', lastVisit } = {}) {
  const page = await newPage(browser);
  t.after(() => page.context().close());
  await page.setViewportSize(size);
  await page.addInitScript(
    ([chosen, visit]) => {
      localStorage.setItem('quillanthorpe.settings', JSON.stringify({ theme: chosen }));
      if (visit) localStorage.setItem('quillanthorpe.lastLaunch', visit);
    },
    [theme, lastVisit],
  );
  await page.goto(engine.appUrl);
  await page.getByRole('navigation', { name: 'Main' }).waitFor();
  return page;
}

describe('sidebar', () => {
  for (const size of SIZES) {
    test(`at ${size.width} × ${size.height} the search label is whole and project rows stay visible`, async (t) => {
      const page = await open(t, size);
      await page.locator('.nav-project').first().waitFor();
      const m = await page.evaluate(() => {
        const label = document.querySelector('.nav-item.search > span:not(.kbd-hint)');
        const hint = document.querySelector('.nav-item.search .kbd-hint');
        const list = document.querySelector('.nav-projects');
        const row = list.querySelector('.nav-project');
        return {
          cut: label.scrollWidth - label.clientWidth,
          room: hint.getBoundingClientRect().left - label.getBoundingClientRect().right,
          list: list.clientHeight,
          row: row.getBoundingClientRect().height,
          scrolls: list.scrollHeight > list.clientHeight,
        };
      });
      assert.ok(m.cut <= 0, `the label is cut by ${m.cut} px`);
      assert.ok(m.room >= 14, `only ${m.room} px between the label and the key hint: wider system fonts would cut it`);
      assert.ok(m.list >= 3 * m.row, `the project list is ${m.list} px high, rows are ${m.row} px`);
      if (size.height < 700) assert.ok(m.scrolls, 'the other projects scroll');
      // The foot stays reachable, the sidebar scrolling if it must.
      await page.getByRole('button', { name: 'Keyboard shortcuts (?)' }).click();
      const sheet = page.getByRole('dialog', { name: 'Keyboard shortcuts' });
      await sheet.waitFor();
      const pad = await sheet.locator('.sheet-head').evaluate((el) => getComputedStyle(el).padding);
      assert.equal(pad, '16px 24px');
      await animationsDone(page);
      await page.screenshot({ path: join(ARTIFACTS, `kit-sheet-${size.width}.png`) });
      assert.deepEqual(page.problems, []);
    });
  }
});

describe("what's new", () => {
  for (const size of SIZES) {
    for (const theme of ['dark', 'light']) {
      test(`at ${size.width} × ${size.height} (${theme}) the dialog never scrolls sideways and long names wrap`, async (t) => {
        const page = await open(t, size, { theme, lastVisit: '2020-01-01T00:00:00Z' });
        const dialog = page.getByRole('dialog', { name: 'What changed since you were last here' });
        await dialog.waitFor();
        await dialog.getByText(LONG_NAME).waitFor();
        const sideways = await dialog.evaluate((el) =>
          [el.querySelector('.dialog-body'), el.querySelector('.whats-new'), ...el.querySelectorAll('.whats-new li')]
            .filter((box) => box.scrollWidth > box.clientWidth)
            .map((box) => `${box.className || box.tagName}: ${box.scrollWidth} > ${box.clientWidth}`),
        );
        assert.deepEqual(sideways, []);
        await animationsDone(page);
        await page.screenshot({ path: join(ARTIFACTS, `kit-whats-new-${theme}-${size.width}.png`) });
        assert.deepEqual(page.problems, []);
      });
    }
  }
});
