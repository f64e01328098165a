// The interface shell against the engine stand-in in Debian's Chromium: every
// screen of the status gate, the sidebar layout and its keys, the command
// palette over real files, and the two themes. Screenshots go to artifacts/.
import assert from 'node:assert/strict';
import { mkdir, rename } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, newPage } from './support/browser.mjs';
import { REPO, startEngine } from './support/engine.mjs';
import { animationsDone } from './support/settle.mjs';

const ARTIFACTS = join(REPO, 'artifacts');
const WIDE = { width: 1440, height: 900 };
const NARROW = { width: 860, height: 720 };

let engine;
let browser;
let slugs = [];

async function shot(page, name) {
  await animationsDone(page);
  await page.screenshot({ path: join(ARTIFACTS, `${name}.png`) });
}

async function signedIn(t, size = WIDE) {
  const page = await newPage(browser);
  t.after(() => page.context().close());
  await page.setViewportSize(size);
  await page.goto(engine.appUrl);
  await page.getByRole('navigation', { name: 'Main' }).waitFor();
  return page;
}

const hashOf = (page) => new URL(page.url()).hash;

async function waitForHash(page, hash) {
  await page.waitForFunction((wanted) => window.location.hash === wanted, hash);
}

before(async () => {
  await mkdir(ARTIFACTS, { recursive: true });
  engine = await startEngine();
  browser = await launchBrowser();
  for (const project of [
    { title: 'Atlas mobile app', goal: 'Ship the Atlas app to both stores.', plan: '## Launch\n- [x] Zephyrine login screen\n- [ ] Payments\n' },
    { title: 'Quill docs', goal: 'Write the handbook.' },
  ]) {
    const created = await engine.api('POST', '/projects', project);
    slugs.push(created.slug);
  }
});

after(async () => {
  await browser?.close();
  await engine?.stop();
});

describe('status gate', () => {
  test('a page without any token asks to be opened from the Start menu', async (t) => {
    const page = await newPage(browser);
    t.after(() => page.context().close());
    await page.setViewportSize(WIDE);
    await page.goto(`${engine.origin}/app/`);
    const card = page.getByRole('alert');
    await card.getByRole('heading', { name: 'Open Velmo Quillanthorpe from the Start menu' }).waitFor();
    assert.match(await card.innerText(), /This window is not signed in to the engine on this PC/);
    assert.equal(await page.getByRole('navigation', { name: 'Main' }).count(), 0);
    await shot(page, 'gate-no-token');
  });

  test('a refused token shows the engine message, and a pasted token signs in', async (t) => {
    const page = await newPage(browser);
    t.after(() => page.context().close());
    await page.setViewportSize(WIDE);
    await page.goto(`${engine.origin}/app/#token=qt_wrong`);
    const card = page.getByRole('alert');
    await card.getByRole('heading', { name: 'Open Velmo Quillanthorpe from the Start menu' }).waitFor();
    await card.getByText('Advanced: paste an engine token').click();
    await shot(page, 'gate-unauthorized');
    // The engine's own message shows under the text while the token is refused.
    assert.ok((await card.locator('p.small').count()) === 1, await card.innerText());
    await card.getByLabel('Engine token').fill(`  ${engine.token}  `);
    await card.getByRole('button', { name: 'Use token' }).click();
    await page.getByRole('navigation', { name: 'Main' }).waitFor();
    assert.equal(await page.evaluate(() => localStorage.getItem('quillanthorpe.token')), engine.token);
    assert.deepEqual(page.problems.filter((p) => !p.includes('401')), []);
  });

  test('a removed root shows the drive card, and its return opens the gate again', async (t) => {
    const page = await signedIn(t);
    const moved = `${engine.root}.away`;
    await rename(engine.root, moved);
    let back = false;
    t.after(async () => {
      if (!back) await rename(moved, engine.root);
    });
    const card = page.getByRole('alert');
    // The health tick runs every 10 s while signed in.
    await card.getByRole('heading', { name: 'Your Quillanthorpe drive is not connected' }).waitFor();
    assert.match(await card.innerText(), /Nothing is lost: every project lives on that drive/);
    await shot(page, 'gate-drive-missing');
    await rename(moved, engine.root);
    back = true;
    // Back on the 3 s tick without a press of Try again.
    await page.getByRole('navigation', { name: 'Main' }).waitFor();
  });

  test('a stopped engine shows the offline card', async (t) => {
    const own = await startEngine();
    let stopped = false;
    t.after(async () => {
      if (!stopped) await own.stop();
    });
    const page = await newPage(browser);
    t.after(() => page.context().close());
    await page.setViewportSize(WIDE);
    await page.goto(own.appUrl);
    // An engine without projects: the page lands on the onboarding.
    await waitForHash(page, '#/welcome');
    await own.stop();
    stopped = true;
    const card = page.getByRole('alert');
    await card.getByRole('heading', { name: 'The engine is not running' }).waitFor();
    assert.match(await card.innerText(), /did not answer/);
    await shot(page, 'gate-offline');
  });
});

describe('layout', () => {
  test('lands on the first project, frames it in the sidebar and moves between views by keys', async (t) => {
    const page = await signedIn(t);
    await waitForHash(page, `#/cluster/${slugs[0]}`);
    const nav = page.getByRole('navigation', { name: 'Main' });
    const entries = await nav.locator('.nav-item').allInnerTexts();
    assert.deepEqual(
      entries.slice(0, 7).map((text) => text.split('\n')[0].trim()),
      ['Search or run…', 'Cluster', 'Board', 'Brief preview', 'Connections', 'Health', 'Activity'],
    );
    assert.equal(await nav.locator('.nav-project').count(), slugs.length);
    // The view's entry and the project's row, once the project list has come.
    await page.waitForFunction(() => document.querySelectorAll('nav [aria-current="page"]').length === 2);
    await shot(page, 'layout-dark');

    for (const [keys, hash] of [
      ['g b', `#/board/${slugs[0]}`],
      ['g p', `#/brief/${slugs[0]}`],
      ['g h', '#/health'],
      ['g a', '#/activity'],
      ['g n', '#/connections'],
      ['g g c', `#/cluster/${slugs[0]}`],
    ]) {
      for (const key of keys.split(' ')) await page.keyboard.press(key);
      await waitForHash(page, hash);
    }
    await nav.getByRole('link', { name: /Quill docs/ }).click();
    await waitForHash(page, `#/board/${slugs[1]}`);
    // The address changes at once; the layout follows when the route's transition commits.
    await nav.locator('.nav-project[aria-current="page"]', { hasText: 'Quill docs' }).waitFor();
    await page.keyboard.press('g');
    await page.keyboard.press('c');
    await waitForHash(page, `#/cluster/${slugs[1]}`);
    // The address changes at once; the sheet lists the keys of the view on screen.
    await page.getByRole('application', { name: /^Cluster map/ }).waitFor();

    await page.keyboard.press('Shift+Slash');
    const sheet = page.getByRole('dialog', { name: 'Keyboard shortcuts' });
    await sheet.waitFor();
    // The cluster map on screen adds its own section.
    assert.deepEqual(await sheet.locator('section h3').allInnerTexts().then((h) => h.map((s) => s.toLowerCase())), [
      'go to',
      'palette',
      'actions',
      'cluster',
    ]);
    await shot(page, 'sheet-dark');
    await page.keyboard.press('Escape');
    await sheet.waitFor({ state: 'detached' });
    assert.deepEqual(page.problems, []);
  });

  test('the theme switches by key and by button without a reload', async (t) => {
    const page = await signedIn(t);
    const theme = () => page.evaluate(() => document.documentElement.dataset.theme);
    const background = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    assert.equal(await theme(), 'dark');
    const dark = await background();
    await page.keyboard.press('Shift+T');
    await page.waitForFunction(() => document.documentElement.dataset.theme === 'light');
    assert.notEqual(await background(), dark);
    await shot(page, 'layout-light');
    await page.setViewportSize(NARROW);
    await shot(page, 'layout-light-narrow');
    await page.getByRole('button', { name: 'Toggle theme (Shift+T)' }).click();
    assert.equal(await theme(), 'dark');
    await shot(page, 'layout-dark-narrow');
    assert.deepEqual(page.problems, []);
  });

  test('the skip link moves the focus to the main area; breakpoints and reduced motion follow the window', async (t) => {
    const page = await signedIn(t);
    await page.keyboard.press('Tab');
    const skip = page.getByRole('link', { name: 'Skip to content' });
    assert.ok(await skip.evaluate((el) => el === document.activeElement));
    await page.waitForFunction(() => document.querySelector('.skip-link').getBoundingClientRect().top >= 8);
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'main');
    assert.ok(hashOf(page).startsWith('#/cluster/'), hashOf(page));

    // The board's task columns drop from four to two at 1100 px.
    const columns = () =>
      page.evaluate(() => {
        const probe = document.createElement('div');
        probe.className = 'columns';
        document.body.append(probe);
        const count = getComputedStyle(probe).gridTemplateColumns.split(' ').length;
        probe.remove();
        return count;
      });
    await page.setViewportSize({ width: 1101, height: 800 });
    assert.equal(await columns(), 4);
    await page.setViewportSize({ width: 1100, height: 800 });
    assert.equal(await columns(), 2);

    const pageAnimation = () => page.evaluate(() => getComputedStyle(document.querySelector('.page')).animationDuration);
    assert.equal(await pageAnimation(), '0.32s');
    await page.emulateMedia({ reducedMotion: 'reduce' });
    assert.equal(await pageAnimation(), '0.001s');
  });

  test('capture pauses for an hour from the keyboard and resumes from the note, each with a toast', async (t) => {
    const page = await signedIn(t);
    await page.locator('main').focus();
    await page.keyboard.press('Shift+P');
    const note = page.locator('.foot-note.warn');
    await note.waitFor();
    assert.match(await note.innerText(), /^Capture paused until \d\d:\d\d/);
    const toasts = page.locator('.toast-host .toast');
    await toasts.filter({ hasText: 'Capture paused for an hour. Nothing is recorded until it resumes.' }).waitFor();
    assert.equal((await engine.api('GET', '/capture')).paused, true);
    await shot(page, 'capture-paused-dark');
    await note.getByRole('button', { name: 'Resume' }).click();
    await toasts.filter({ hasText: 'Capture resumed.' }).waitFor();
    await note.waitFor({ state: 'detached' });
    assert.equal((await engine.api('GET', '/capture')).paused, false);
    assert.deepEqual(page.problems, []);
  });

  test("what's new sums up the engine's changes since the previous visit", async (t) => {
    const page = await signedIn(t);
    const hourAgo = new Date(Date.now() - 3_600_000).toISOString();
    await page.evaluate((since) => localStorage.setItem('quillanthorpe.lastLaunch', since), hourAgo);
    await page.reload();
    const dialog = page.getByRole('dialog', { name: 'What changed since you were last here' });
    await dialog.waitFor();
    assert.match(await dialog.innerText(), /\(1 h ago\)\./);
    assert.equal(await dialog.locator('section').count(), slugs.length);
    assert.ok(await dialog.getByRole('link', { name: 'Atlas mobile app' }).isVisible());
    await shot(page, 'whats-new-dark');
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    // The visit is recorded: the next mount of the layout has nothing new to say.
    const asked = page.waitForResponse((response) => new URL(response.url()).pathname === '/v1/changes');
    await page.reload();
    await page.getByRole('navigation', { name: 'Main' }).waitFor();
    await asked;
    await animationsDone(page);
    assert.equal(await dialog.count(), 0);
    assert.deepEqual(page.problems, []);
  });

  test('the palette finds a real file and opens it', async (t) => {
    const page = await signedIn(t);
    const opener = page.getByRole('button', { name: /Search or run/ });
    await opener.focus();
    await page.keyboard.press('Control+k');
    const field = page.getByRole('combobox');
    await page.waitForFunction(() => document.activeElement?.getAttribute('role') === 'combobox');
    await field.pressSequentially('zephyrine');
    const list = page.getByRole('listbox', { name: 'Results' });
    await list.getByRole('presentation').filter({ hasText: 'Files' }).waitFor();
    await shot(page, 'palette-dark');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.location.hash.startsWith('#/file/'));
    assert.ok(hashOf(page).startsWith(`#/file/${slugs[0]}/`), hashOf(page));

    await page.keyboard.press('Control+k');
    await page.waitForFunction(() => document.activeElement?.getAttribute('role') === 'combobox');
    await page.keyboard.press('Escape');
    await page.getByRole('dialog', { name: 'Command palette' }).waitFor({ state: 'detached' });
    assert.deepEqual(page.problems, []);
  });
});

describe('desktop window', () => {
  test('offers an update over the gate and reports a failed install as a toast', async (t) => {
    const page = await newPage(browser);
    t.after(() => page.context().close());
    await page.setViewportSize(WIDE);
    // The shell's bridge, as the desktop program puts it into its window.
    await page.addInitScript(() => {
      window.shellBridge = {
        invoke: async (command) => {
          if (command === 'check_update') return { version: '1.4.0', current: '1.3.2', notes: null, date: null };
          if (command === 'install_update') throw 'The update signature does not match.';
          if (command === 'engine_token') return 'qt_from_the_shell';
          return null;
        },
      };
    });
    // Nothing answers on the engine's fixed port in this test.
    await page.route('http://127.0.0.1:47821/**', (route) => route.abort());
    await page.goto(`${engine.origin}/app/`);
    await page.getByRole('heading', { name: 'The engine is not running' }).waitFor();
    const card = page.locator('.update-card');
    await card.waitFor(); // the first check comes 4 s after start
    assert.equal(await card.innerText().then((text) => text.split('\n')[0]), 'Update available: 1.4.0');
    await card.getByRole('button', { name: 'Install and restart' }).click();
    await page
      .locator('.toast.bad')
      .filter({ hasText: 'The update did not install: The update signature does not match.' })
      .waitFor();
    assert.ok(await card.getByRole('button', { name: 'Install and restart' }).isEnabled());
    await shot(page, 'update-banner-dark');
    await card.getByRole('button', { name: 'Later' }).click();
    await card.waitFor({ state: 'detached' });
    assert.equal(await page.evaluate(() => sessionStorage.getItem('quillanthorpe.update_later')), '1.4.0');
  });
});
