// The brief preview, the activity log and the health page against the engine
// stand-in in Debian's Chromium, with real projects: what the page shows is
// what the engine serves, the copy and the CSV export arrive, a health finding
// fixed from the page goes away, and 80 projects load. Screenshots go to artifacts/.
import assert from 'node:assert/strict';
import { mkdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, newPage } from './support/browser.mjs';
import { REPO, startEngine } from './support/engine.mjs';
import { animationsDone } from './support/settle.mjs';

const ARTIFACTS = join(REPO, 'artifacts');
const WIDE = { width: 1440, height: 900 };
const SMALL = { width: 800, height: 560 };

let engine;
let browser;
const slugs = {};

const decision = (id, title, extra = '') =>
  `---\nid: ${id}\ntype: decision\nstatus: active\ntitle: ${title}\nsummary: ${title}.\n${extra}---\n# ${title}\n`;
const note = (n) =>
  `---\nid: N-${n}\ntype: note\nstatus: active\ntitle: Research note ${n}\nsummary: ${'What we learnt about the garden beds and the watering rota. '.repeat(4)}\n---\n${'Details. '.repeat(200)}\n`;

async function writeFile(slug, path, content) {
  await engine.api('POST', `/projects/${slug}/files`, { path, content, base_version: '' });
}

before(async () => {
  await mkdir(ARTIFACTS, { recursive: true });
  engine = await startEngine();
  browser = await launchBrowser();
  const garden = await engine.api('POST', '/projects', {
    title: 'Garden planner',
    goal: 'Plan the vegetable garden for the year.',
    plan: '## Soil\n- [x] Test the soil\n- [ ] Order compost\n## Beds\n- [ ] Build raised beds\n- [ ] Plant the beans\n',
  });
  slugs.garden = garden.slug;
  for (let n = 1; n <= 14; n++) await writeFile(garden.slug, `notes/N-${n}.md`, note(n));
  await writeFile(garden.slug, 'decisions/D-old.md', decision('D-old', 'Water by hand'));
  await writeFile(garden.slug, 'decisions/D-new.md', decision('D-new', 'Water with drip lines', 'supersedes: [D-old]\n'));
  const docs = await engine.api('POST', '/projects', { title: 'Quill docs', goal: 'Write the handbook.', plan: '## Draft\n- [ ] Outline\n' });
  slugs.docs = docs.slug;
  // Briefs that were served count in the statistics.
  for (const budget of [600, 1500, 4000]) await engine.api('GET', `/projects/${garden.slug}/brief?budget=${budget}`);
  await engine.api('GET', `/projects/${docs.slug}/brief?budget=1500`);
});

after(async () => {
  await browser?.close();
  await engine?.stop();
});

async function shot(page, name) {
  await animationsDone(page);
  await page.screenshot({ path: join(ARTIFACTS, `${name}.png`) });
}

/** Shots of the page as it is in the dark theme, then light, then light in a small window. */
async function shots(page, name) {
  await shot(page, `${name}-dark`);
  await page.keyboard.press('Shift+T');
  await page.waitForFunction(() => document.documentElement.dataset.theme === 'light');
  await shot(page, `${name}-light`);
  await page.setViewportSize(SMALL);
  await shot(page, `${name}-light-small`);
  await page.keyboard.press('Shift+T');
  await shot(page, `${name}-dark-small`);
  await page.setViewportSize(WIDE);
}

async function open(t, route, { context } = {}) {
  const page = context ? await context.newPage() : await newPage(browser);
  page.problems ??= [];
  page.on('pageerror', (error) => page.problems.push(`pageerror: ${error.message}`));
  t.after(() => page.context().close());
  await page.setViewportSize(WIDE);
  await page.goto(engine.appUrl);
  await page.getByRole('navigation', { name: 'Main' }).waitFor();
  // The landing redirect comes first; then the route is the page's own.
  await page.waitForFunction(() => window.location.hash.startsWith('#/cluster/'));
  await page.evaluate((hash) => (window.location.hash = hash), route);
  await page.waitForFunction((hash) => window.location.hash === hash, route);
  return page;
}

/** Fields of CSV text with quoted fields, LF line ends and a final LF. */
function parseCsv(text) {
  const rows = [];
  let row = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') {
        field += '"';
        i++;
      } else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') {
      row.push(field);
      field = '';
    } else if (c === '\n') {
      row.push(field);
      rows.push(row);
      row = [];
      field = '';
    } else field += c;
  }
  return rows;
}

describe('brief preview', () => {
  test('shows the exact text the engine serves at two budgets and copies it', async (t) => {
    const context = await browser.newContext();
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: engine.origin });
    const page = await open(t, `#/brief/${slugs.garden}`, { context });
    const text = page.locator('pre.brief-text');
    const served = async (budget) => (await engine.api('GET', `/projects/${slugs.garden}/brief?budget=${budget}&preview=1`)).text;
    const at1500 = await served(1500);
    await page.waitForFunction((want) => document.querySelector('pre.brief-text')?.textContent === want, at1500);

    // 1500 → 1000 → 600 by key; the brief follows once the budget settles.
    await page.keyboard.press('[');
    await page.keyboard.press('[');
    assert.match(await page.getByRole('region', { name: 'Budget' }).innerText(), /Token budget\s+600/);
    const at600 = await served(600);
    assert.notEqual(at600, at1500);
    await page.waitForFunction((want) => document.querySelector('pre.brief-text')?.textContent === want, at600);
    assert.equal(await text.textContent(), at600);

    await page.getByRole('button', { name: /Copy brief/ }).click();
    await page.getByText('Brief copied. Paste it into any AI chat to give it the whole project.').waitFor();
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), at600);
    await page.keyboard.press(']');
    await page.keyboard.press(']');
    await page.waitForFunction(
      (want) => document.querySelector('pre.brief-text')?.textContent === want,
      await served(1500),
    );
    const chart = page.getByRole('region', { name: 'Tokens saved per day' });
    await chart.locator('svg').waitFor();
    await shots(page, 'brief');
    // Today's bar: its tooltip names the day and what the briefs saved.
    await chart.locator('svg rect').last().hover();
    assert.match(await chart.getByRole('status').innerText(), /tokens saved\nBriefs: 4\nSent: [\d,]+\nFull read: [\d,]+/);
    await shot(page, 'brief-tooltip');
    assert.deepEqual(page.problems, []);
  });
});

describe('activity log', () => {
  test('exports the shown lines as a CSV file with the dated name', async (t) => {
    const page = await open(t, '#/activity');
    const timeline = page.getByRole('region', { name: 'Timeline' });
    await timeline.locator('.feed li').first().waitFor();
    const shown = await timeline.locator('.feed li').count();
    const downloaded = page.waitForEvent('download');
    await page.getByRole('button', { name: 'Export CSV' }).click();
    const download = await downloaded;
    assert.equal(download.suggestedFilename(), `quillanthorpe_activity_${new Date().toISOString().slice(0, 10)}.csv`);
    const [header, ...rows] = parseCsv(await readFile(await download.path(), 'utf8'));
    assert.deepEqual(header, ['time', 'project', 'agent', 'event', 'file', 'what', 'how', 'why']);
    assert.equal(rows.length, shown);

    // The rows are every project's timeline, newest first.
    const expected = [];
    for (const slug of [slugs.garden, slugs.docs]) {
      const { entries } = await engine.api('GET', `/projects/${slug}/timeline?limit=200`);
      for (const e of entries) expected.push([e.ts, slug, e.agent, e.event, e.id, e.text, e.how ?? '', e.why ?? '']);
    }
    assert.deepEqual(
      rows.map((row) => row.join('\u0001')).sort(),
      expected.map((row) => row.join('\u0001')).sort(),
    );
    const times = rows.map((row) => Date.parse(row[0]));
    assert.deepEqual(times, [...times].sort((a, b) => b - a));

    // A filter narrows the list and the export alike.
    await timeline.getByRole('combobox', { name: 'Filter by project' }).selectOption(slugs.docs);
    const narrowed = await timeline.locator('.feed li').count();
    assert.ok(narrowed > 0 && narrowed < shown, `${narrowed} of ${shown}`);
    const again = page.waitForEvent('download');
    await page.getByRole('button', { name: 'Export CSV' }).click();
    const [, ...docsRows] = parseCsv(await readFile(await (await again).path(), 'utf8'));
    assert.equal(docsRows.length, narrowed);
    assert.ok(docsRows.every((row) => row[1] === slugs.docs));

    await timeline.getByRole('combobox', { name: 'Filter by project' }).selectOption('');
    assert.match(await page.locator('.tile').first().innerText(), /4/);
    await shots(page, 'activity');
    assert.deepEqual(page.problems, []);
  });
});

describe('health report', () => {
  test('a replaced decision archived from the page disappears from the report', async (t) => {
    const page = await open(t, '#/health');
    await page.getByRole('combobox', { name: 'Project' }).selectOption(slugs.garden);
    const card = page.getByRole('region', { name: 'Project checks' });
    const row = card.locator('.check-row', { hasText: 'Replaced decision still current: D-old' });
    await row.waitFor();
    await page.getByRole('region', { name: 'This PC' }).locator('.check-row').first().waitFor();
    await shots(page, 'health');
    await row.getByRole('button', { name: 'Archive' }).click();
    await page.getByText('Archived D-old.').waitFor();
    await row.waitFor({ state: 'detached' });
    const report = await engine.api('GET', `/projects/${slugs.garden}/health`);
    assert.deepEqual(report.superseded_not_archived, []);
    assert.deepEqual(page.problems, []);
  });
});

describe('many projects', () => {
  test('with 80 projects the activity page loads every timeline without an error', async (t) => {
    const existing = (await engine.api('GET', '/projects')).projects.length;
    for (let n = existing; n < 80; n++) await engine.api('POST', '/projects', { title: `Project ${n}`, goal: `Goal ${n}.` });
    const all = (await engine.api('GET', '/projects')).projects;
    assert.equal(all.length, 80);
    const page = await open(t, '#/activity');
    const refused = [];
    page.on('response', (response) => {
      if (response.url().includes('/timeline') && !response.ok()) refused.push(`${response.status()} ${response.url()}`);
    });
    const timeline = page.getByRole('region', { name: 'Timeline' });
    await timeline.locator('.feed li').first().waitFor({ timeout: 30_000 });
    assert.equal(await timeline.getByRole('alert').count(), 0);
    assert.deepEqual(refused, []);
    const options = await timeline.getByRole('combobox', { name: 'Filter by project' }).locator('option').count();
    assert.equal(options, 81);
    // Every project's creation is on the timeline.
    await timeline.getByRole('combobox', { name: 'Filter by project' }).selectOption(all[79].slug);
    await timeline.locator('.feed li').first().waitFor();
    assert.deepEqual(page.problems, []);
  });
});
