// The task board and the file page in Debian's Chromium against the engine
// stand-in: moves by drag and by keys, an edit reviewed and saved, a
// conflicting write resolved both ways, markdown that tries to run script, and
// a write by another agent that refreshes the open page.
import assert from 'node:assert/strict';
import { mkdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, newPage } from './support/browser.mjs';
import { REPO, startEngine } from './support/engine.mjs';
import { animationsDone, frames } from './support/settle.mjs';

const ARTIFACTS = join(REPO, 'artifacts');
const corpus = JSON.parse(await readFile(new URL('../test/xss-corpus.json', import.meta.url), 'utf8'));

let engine;
let browser;
let slug;

const PLAN = '## Build\n- [ ] Login form\n- [ ] Sign-up form\n- [ ] Reset password\n\n## Ship\n- [ ] Deploy\n';

before(async () => {
  await mkdir(ARTIFACTS, { recursive: true });
  engine = await startEngine();
  browser = await launchBrowser();
  ({ slug } = await engine.api('POST', '/projects', { title: 'Web app', goal: 'A small web app.', plan: PLAN }));
});

after(async () => {
  await browser?.close();
  await engine?.stop();
});

/** For a person to look at: the page in both themes, and in a small window. */
async function shots(page, name) {
  const theme = () => page.evaluate(() => document.documentElement.dataset.theme);
  const toggle = page.getByRole('button', { name: 'Toggle theme (Shift+T)' });
  const size = page.viewportSize();
  for (let turn = 0; turn < 2; turn++) {
    await animationsDone(page);
    const current = await theme();
    await page.screenshot({ path: join(ARTIFACTS, `${name}-${current}.png`) });
    await page.setViewportSize({ width: 800, height: 560 });
    await page.screenshot({ path: join(ARTIFACTS, `${name}-${current}-small.png`) });
    await page.setViewportSize(size);
    await toggle.click();
    await page.waitForFunction((was) => document.documentElement.dataset.theme !== was, current);
  }
}

function stored(relative) {
  return readFile(join(engine.root, 'projects', slug, relative), 'utf8');
}

async function until(check, what, timeout = 30_000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check().catch(() => false);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

/** The file page of a note saved at notes/<name>.md, whose id is its path without ".md". */
const notePage = (name) => `/file/${slug}/${encodeURIComponent(`notes/${name}`)}`;

/** A signed-in page at the app's route. */
async function openAt(t, route) {
  const page = await newPage(browser);
  t.after(() => page.context().close());
  await page.goto(engine.appUrl);
  // Signed in and sent to the landing page first, so that redirect cannot race the route below.
  await page.waitForURL(/#\/cluster\//);
  await page.goto(`${engine.origin}/app/#${route}`);
  return page;
}

async function writeNote(relative, content) {
  let base = '';
  try {
    const id = relative.replace(/\.md$/, '');
    base = (await engine.api('GET', `/projects/${slug}/files/${encodeURIComponent(id)}?part=full`)).version;
  } catch {
    // a new file has no version
  }
  return engine.api('POST', `/projects/${slug}/files`, { path: relative, content, base_version: base });
}

const card = (page, title) => page.getByRole('button', { name: new RegExp(`^${title}\\.`) });
const column = (page, label) => page.getByRole('region', { name: `${label} tasks` });
const statusOf = async (id) => /^status: (.*)$/m.exec(await stored(`tasks/${id}.md`))?.[1];

test('moves tasks by drag and by keys, and the engine stores each move', async (t) => {
  const page = await openAt(t, `/board/${slug}`);
  await card(page, 'Login form').waitFor();
  assert.equal(await page.getByRole('progressbar', { name: 'Build' }).getAttribute('aria-valuenow'), '0');

  await card(page, 'Login form').dragTo(column(page, 'Active'));
  await column(page, 'Active').locator('.title', { hasText: 'Login form' }).waitFor();
  await until(async () => (await statusOf('T-001')) === 'active', 'T-001 to be active on disk');

  await card(page, 'Sign-up form').focus();
  await page.keyboard.press('Alt+ArrowRight');
  await until(async () => (await statusOf('T-002')) === 'active', 'T-002 to be active on disk');
  await page.getByText('Sign-up form → Active').waitFor();
  await card(page, 'Sign-up form').focus();
  await page.keyboard.press('Alt+ArrowRight');
  const dialog = page.getByRole('dialog', { name: 'What is blocking “Sign-up form”?' });
  await dialog.getByLabel('Reason').fill('  Waiting for the mail provider  ');
  await dialog.getByRole('button', { name: 'Mark blocked' }).click();
  await until(async () => (await statusOf('T-002')) === 'blocked', 'T-002 to be blocked on disk');
  assert.match(await stored('tasks/T-002.md'), /blocked_reason: "?Waiting for the mail provider"?/);

  await card(page, 'Login form').dragTo(column(page, 'Done'));
  const finish = page.getByRole('dialog', { name: 'Finish “Login form”' });
  await finish.getByLabel('How it was done').fill('A form hook');
  await finish.getByLabel('Why this way').fill('Less state to keep');
  await finish.getByRole('button', { name: 'Mark done' }).click();
  await until(async () => (await statusOf('T-001')) === 'done', 'T-001 to be done on disk');
  await page.getByRole('progressbar', { name: 'Build', exact: true }).and(page.locator('[aria-valuenow="33"]')).waitFor();
  await page.getByRole('complementary', { name: 'Timeline' }).getByText('A form hook').waitFor();
  await shots(page, 'board');
  assert.deepEqual(page.problems.filter((p) => p.startsWith('pageerror')), []);
});

const fileText = (page) => page.getByRole('textbox', { name: 'File text' });

test('edits a file, reviews the diff and saves it', async (t) => {
  await writeNote('notes/login.md', '---\ntitle: Login notes\n---\n# Login notes\n\nFirst line.\n');
  const page = await openAt(t, notePage('login'));
  await page.getByRole('button', { name: /Edit/ }).click();
  const text = await fileText(page).inputValue();
  await fileText(page).fill(text.replace('First line.', 'Second line.'));
  await page.getByRole('button', { name: /Review changes/ }).click();
  const diff = page.getByRole('region', { name: 'Changes' });
  assert.deepEqual(await diff.locator('.add, .del').allTextContents(), ['- First line.', '+ Second line.']);
  await shots(page, 'file-review');
  await page.getByRole('button', { name: 'Save', exact: true }).click();
  await page.getByRole('region', { name: 'Full text' }).getByText('Second line.').waitFor();
  await shots(page, 'file');
  assert.match(await stored('notes/login.md'), /Second line\./);
});

async function conflictOn(t, id, mine, theirs) {
  await writeNote(`notes/${id}.md`, `# ${id}\n\nshared\n`);
  const page = await openAt(t, notePage(id));
  await page.getByRole('button', { name: /Edit/ }).click();
  await fileText(page).fill(mine);
  await writeNote(`notes/${id}.md`, theirs);
  await page.keyboard.press('Control+s');
  await page.getByRole('button', { name: 'Save', exact: true }).click();
  const conflict = page.getByRole('alert', { name: 'Conflict' });
  await conflict.waitFor();
  if (id === 'c-mine') await shots(page, 'file-conflict');
  assert.equal(await conflict.locator('pre').textContent(), await stored(`notes/${id}.md`));
  return { page, conflict };
}

test('a conflicting write: save mine over theirs', async (t) => {
  const { page, conflict } = await conflictOn(t, 'c-mine', '# c-mine\n\nmine\n', '# c-mine\n\ntheirs\n');
  await conflict.getByRole('textbox', { name: 'Your version' }).fill('# c-mine\n\nmine and theirs\n');
  await conflict.getByRole('button', { name: 'Save mine over theirs' }).click();
  await page.getByRole('region', { name: 'Full text' }).getByText('mine and theirs').waitFor();
  assert.match(await stored('notes/c-mine.md'), /mine and theirs/);
});

test('a conflicting write: keep theirs, drop mine', async (t) => {
  const { page, conflict } = await conflictOn(t, 'c-theirs', '# c-theirs\n\nmine\n', '# c-theirs\n\ntheirs\n');
  await conflict.getByRole('button', { name: 'Keep theirs, drop mine' }).click();
  await page.getByRole('region', { name: 'Full text' }).getByText('theirs', { exact: true }).waitFor();
  assert.match(await stored('notes/c-theirs.md'), /\ntheirs\n/);
  await page.getByRole('button', { name: /Edit/ }).click();
  assert.match(await fileText(page).inputValue(), /\ntheirs\n/);
});

test('asks before discarding an edit, in the page', async (t) => {
  await writeNote('notes/discard.md', '# Discard\n\nkept\n');
  const page = await openAt(t, notePage('discard'));
  let nativeDialogs = 0;
  page.on('dialog', (dialog) => {
    nativeDialogs += 1;
    dialog.dismiss();
  });
  await page.getByRole('button', { name: /Edit/ }).click();
  await fileText(page).fill('changed');
  await fileText(page).press('Escape');
  const question = page.getByRole('dialog', { name: 'Discard your changes to this file?' });
  await question.getByRole('button', { name: 'Keep editing' }).click();
  assert.equal(await fileText(page).inputValue(), 'changed');
  await page.getByRole('button', { name: /Cancel/ }).click();
  await question.getByRole('button', { name: 'Discard' }).click();
  await page.getByRole('region', { name: 'Summary' }).waitFor();
  assert.equal(nativeDialogs, 0);
});

test('markdown that tries to run script renders without running anything or loading from elsewhere', async (t) => {
  const body = corpus.map((row) => `### ${row.family}\n\n${row.markdown}\n`).join('\n');
  await writeNote('notes/xss.md', `---\ntitle: Hostile\n---\n${body}`);
  const page = await openAt(t, notePage('xss'));
  const elsewhere = [];
  page.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(`${engine.origin}/`) && !/^(data|blob):/.test(url)) elsewhere.push(url);
  });
  page.on('dialog', (dialog) => dialog.dismiss());
  const prose = page.locator('.prose');
  await prose.getByRole('heading', { name: 'markdown image', exact: true }).waitFor();
  // What Chromium itself parsed: no element but a link holds an address, and nothing holds one elsewhere.
  const addresses = await prose.evaluate((root) =>
    [...root.querySelectorAll('*')].flatMap((el) =>
      [...el.attributes]
        .filter((attr) => /^(src|srcset|poster|background|data)$|href$/.test(attr.name) || /url\(\s*['"]?(?!#)/.test(attr.value))
        .map((attr) => `${el.localName} ${attr.name}=${attr.value}`),
    ),
  );
  assert.deepEqual(addresses.filter((line) => !/^a href=#\/file\//.test(line)), []);
  assert.equal(await prose.locator('script, iframe, form, img, style, meta, object, embed, video, audio, image').count(), 0);
  // Move over and click everything that could carry a handler or an address.
  for (const element of await prose.locator('a, div, p, button, input, svg, details, summary, table').all()) {
    await element.hover({ timeout: 1000 }).catch(() => undefined);
    await element.click({ timeout: 1000, noWaitAfter: true }).catch(() => undefined);
  }
  // What a click or a hover set off has run by the second frame after it.
  await frames(page);
  const url = new URL(page.url());
  assert.equal(url.origin, engine.origin);
  assert.equal(await page.evaluate(() => window.__xss), undefined);
  assert.deepEqual(elsewhere, []);
});

test('the page itself loads no picture from elsewhere, whatever puts one in it', async (t) => {
  const page = await openAt(t, `/board/${slug}`);
  await card(page, 'Reset password').waitFor();
  const address = 'http://outside.example/tracker.png';
  // Blocked or not, the request fails: the test's network reaches nothing outside.
  const failed = page.waitForEvent('requestfailed', (request) => request.url() === address);
  await page.evaluate((src) => {
    const picture = document.createElement('img');
    picture.src = src;
    document.body.append(picture);
  }, address);
  assert.equal((await failed).failure()?.errorText, 'csp');
});

test('links open apart from the app, or inside it, and never replace it with another page', async (t) => {
  const outside = 'http://outside.example';
  await writeNote('notes/target.md', '---\ntitle: Target notes\n---\n# Target\n');
  await writeNote(
    'notes/links.md',
    [
      '# Links',
      '',
      `[outside](${outside}/page) [no scheme](//outside.example/no-scheme) <a href="/\\outside.example/slash">slash</a>`,
      '',
      '[api](../../v1/projects) [[notes/target|the target notes]] [see the plan](../PLAN.md)',
      '',
    ].join('\n'),
  );
  const page = await openAt(t, notePage('links'));
  // Nothing in this test may reach past the machine: an outside page is answered here.
  await page.context().route(`${outside}/**`, (route) => route.fulfill({ status: 200, body: 'outside' }));
  for (const [name, path] of [
    ['outside', '/page'],
    ['no scheme', '/no-scheme'],
    ['slash', '/slash'],
  ]) {
    const popup = page.waitForEvent('popup');
    await page.getByRole('link', { name, exact: true }).click();
    assert.equal((await popup).url(), `${outside}${path}`);
    assert.ok(page.url().endsWith(`#${notePage('links')}`), page.url());
  }
  // An engine address is no link at all; the app stays and the next link still works.
  assert.equal(await page.locator('.prose a', { hasText: 'api' }).getAttribute('href'), null);
  await page.locator('.prose a', { hasText: 'api' }).click();
  await page.getByRole('link', { name: 'the target notes' }).click();
  await page.locator('header').getByRole('heading', { name: 'Target notes' }).waitFor();
  await page.goBack();
  await page.getByRole('link', { name: 'see the plan' }).click();
  await page.locator('header').getByRole('heading', { name: 'Plan' }).waitFor();
  assert.equal(new URL(page.url()).pathname, '/app/');
});

test('the sidebar follows the plan: a box ticked in the editor, then one ticked by another agent', async (t) => {
  const page = await openAt(t, `/file/${slug}/PLAN`);
  const row = page.getByRole('navigation', { name: 'Main' }).locator('.nav-project', { hasText: 'Web app' });
  const percentOnDisk = async () => (await engine.api('GET', '/projects')).projects.find((p) => p.slug === slug).plan.pct;
  const shows = (pct) => row.locator('.kbd-hint', { hasText: new RegExp(`^${pct}%$`) }).waitFor();
  const first = await percentOnDisk();
  await shows(first);

  await page.getByRole('button', { name: /Edit/ }).click();
  const text = await fileText(page).inputValue();
  await fileText(page).fill(text.replace('- [ ] ', '- [x] '));
  await page.getByRole('button', { name: /Review changes/ }).click();
  await page.getByRole('button', { name: 'Save', exact: true }).click();
  await page.getByRole('region', { name: 'Summary' }).waitFor();
  const second = await percentOnDisk();
  assert.notEqual(second, first);
  await shows(second);

  await writeNote('PLAN.md', (await stored('PLAN.md')).replace('- [ ] ', '- [x] '));
  const third = await percentOnDisk();
  assert.notEqual(third, second);
  await shows(third);
});

test('a write by another agent refreshes the open page', async (t) => {
  await writeNote('notes/live.md', '# Live\n\nbefore\n');
  const page = await openAt(t, notePage('live'));
  await page.getByRole('region', { name: 'Full text' }).getByText('before').waitFor();
  await writeNote('notes/live.md', '# Live\n\nafter\n');
  await page.getByRole('region', { name: 'Full text' }).getByText('after').waitFor();
});

test('a long project slug keeps the file page actions inside a small window', async (t) => {
  const long = await engine.api('POST', '/projects', { title: 'A project whose title runs on and on past any window', goal: 'Long.' });
  const page = await openAt(t, `/file/${long.slug}/PLAN`);
  await page.setViewportSize({ width: 800, height: 560 });
  const edit = page.getByRole('button', { name: /Edit/ });
  await edit.waitFor();
  const box = await edit.boundingBox();
  assert.ok(box && box.x + box.width <= 800, `the Edit button ends at ${box && box.x + box.width} px`);
  await shots(page, 'file-long-slug');
});

test('toasts leave the timeline under them reachable by the pointer', async (t) => {
  const page = await openAt(t, `/board/${slug}`);
  await card(page, 'Deploy').focus();
  await page.keyboard.press('Alt+ArrowRight');
  const toast = page.locator('.toast', { hasText: 'Deploy → Active' });
  await toast.waitFor();
  const box = await toast.boundingBox();
  const under = await page.evaluate(
    ({ x, y }) => document.elementFromPoint(x, y)?.closest('.toast') === null,
    { x: box.x + box.width / 2, y: box.y + box.height / 2 },
  );
  assert.ok(under, 'the toast caught the pointer');
});
