// The first-run guide and the connections page against the engine stand-in in
// Debian's Chromium, from an empty root and a home folder of the test's own:
// a first project and a first client, connecting and disconnecting, a push
// to a local bare repository, and pairing a second browser. Screenshots go to
// artifacts/.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir, writeFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { after, before, test } from 'node:test';
import { launchBrowser, newPage } from './support/browser.mjs';
import { REPO, startEngine } from './support/engine.mjs';
import { animationsDone } from './support/settle.mjs';

const run = promisify(execFile);
const ARTIFACTS = join(REPO, 'artifacts');
const WIDE = { width: 1440, height: 900 };
const SMALL = { width: 800, height: 560 };

let engine;
let browser;
let elsewhere;

async function shot(page, name) {
  await animationsDone(page);
  await page.screenshot({ path: join(ARTIFACTS, `${name}.png`) });
}

async function openApp(t, { size = WIDE, theme = 'dark', hash = '' } = {}) {
  const page = await newPage(browser);
  t.after(() => page.context().close());
  await page.setViewportSize(size);
  await page.addInitScript((wanted) => {
    localStorage.setItem('quillanthorpe.settings', JSON.stringify({ theme: wanted, reducedMotion: true }));
  }, theme);
  await page.goto(engine.appUrl);
  if (hash) {
    // Only once the page has taken its token from the address and landed may the test move it.
    await landed(page);
    await page.evaluate((to) => (window.location.hash = to), hash);
  }
  return page;
}

/** The page has signed in and the index route has sent it to a project or to the onboarding. */
const landed = (page) => page.waitForFunction(() => /^#\/(cluster\/|welcome$)/.test(window.location.hash));

const waitForHash = (page, hash) =>
  page.waitForFunction((wanted) => window.location.hash === wanted, hash);

/** The status of a project-list request from the page with the token, or blocked. */
function projectsStatus(page, token) {
  return page.evaluate(
    ({ engineOrigin, given }) =>
      fetch(`${engineOrigin}/v1/projects`, { headers: { authorization: `Bearer ${given}` } }).then(
        (response) => response.status,
        () => 'blocked',
      ),
    { engineOrigin: engine.origin, given: token },
  );
}

/** A plain page on an origin of its own, standing for a browser on another device. */
function startElsewhere() {
  const server = createServer((_, res) => {
    res.writeHead(200, { 'content-type': 'text/html' });
    res.end('<!doctype html><title>elsewhere</title>');
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({ origin: `http://127.0.0.1:${port}`, close: () => new Promise((done) => server.close(done)) });
    });
  });
}

before(async () => {
  await mkdir(ARTIFACTS, { recursive: true });
  engine = await startEngine();
  // Claude Code and Codex are installed in this home; the others are not.
  await mkdir(join(engine.env.USERPROFILE, '.claude'), { recursive: true });
  await mkdir(join(engine.env.USERPROFILE, '.codex'), { recursive: true });
  browser = await launchBrowser();
  elsewhere = await startElsewhere();
});

after(async () => {
  await browser?.close();
  await elsewhere?.close();
  await engine?.stop();
});

test('a new user goes from an empty logbook to a first project and a connected client', async (t) => {
  const page = await newPage(browser);
  t.after(() => page.context().close());
  await page.setViewportSize(WIDE);
  // Notes whether the layout ever shows; the first start must go to the onboarding without it.
  await page.addInitScript(() => {
    localStorage.setItem('quillanthorpe.settings', JSON.stringify({ theme: 'dark', reducedMotion: true }));
    new MutationObserver(() => {
      if (document.querySelector('nav.sidebar')) window.__layoutShown ??= window.location.hash;
    }).observe(document, { childList: true, subtree: true });
  });
  const changesAsked = [];
  page.on('request', (request) => request.url().includes('/v1/changes') && changesAsked.push(request.url()));
  await page.goto(engine.appUrl);
  await waitForHash(page, '#/welcome');
  const step = page.locator('.onboard-step');
  await step.getByRole('heading', { name: 'Set up your first project in about a minute' }).waitFor();
  assert.equal(await page.getByRole('button', { name: 'Back to my projects' }).count(), 0);
  await shot(page, 'onboarding-0-welcome');

  await page.getByText('Local plus your GitHub').click();
  await step.getByText(/use Push to GitHub/).waitFor();
  await page.getByRole('button', { name: /^Start/ }).click();
  await step.getByRole('heading', { name: 'Name your project' }).waitFor();
  await page.getByLabel('Project name').fill('Garden shed');
  await page.getByLabel(/What should it achieve/).fill('A shed that keeps the tools dry.');
  await page.getByLabel(/First steps/).fill('## Phase 1: Base\n- [ ] Level the ground\n- [ ] Pour the slab');
  await shot(page, 'onboarding-1-project');
  await page.getByRole('button', { name: /Create project/ }).click();

  await step.getByRole('heading', { name: 'Connect Claude Code' }).waitFor();
  assert.equal(await step.getByText(/isn't installed/).count(), 0, 'Claude Code is installed in this home');
  await shot(page, 'onboarding-2-connect');
  await page.getByRole('button', { name: /^Connect Claude Code/ }).click();

  await step.getByRole('heading', { name: 'Garden shed is ready' }).waitFor();
  await step.getByText(/Done in \d+:\d\d/).waitFor();
  assert.equal(await step.locator('.prompt-box').innerText(), 'Read the Quillanthorpe brief for garden_shed and start on the next open task.');
  await shot(page, 'onboarding-3-done');

  const stored = await page.evaluate(() => ({
    storage: localStorage.getItem('quillanthorpe.storage'),
    last: localStorage.getItem('quillanthorpe.lastProject'),
    seconds: localStorage.getItem('quillanthorpe.onboardSeconds'),
    onboard: window.__onboard,
  }));
  assert.equal(stored.storage, 'github');
  assert.equal(stored.last, 'garden_shed');
  assert.match(stored.seconds, /^\d+$/);
  assert.deepEqual(stored.onboard, { seconds: Number(stored.seconds), slug: 'garden_shed' });

  const { connections } = await engine.api('GET', '/connections');
  const claude = connections.find((entry) => entry.client === 'claude_code');
  assert.equal(claude.registered, true);
  assert.equal(claude.access, 'write');

  assert.equal(await page.evaluate(() => window.__layoutShown), undefined);
  assert.equal(await page.evaluate(() => localStorage.getItem('quillanthorpe.lastLaunch')), null);

  // The layout's first mount: the capture note asks its state in the same step as the what's-new would ask.
  const captureAsked = page.waitForRequest((request) => request.url().includes('/v1/capture'));
  await page.getByRole('button', { name: /Open the project/ }).click();
  await waitForHash(page, '#/cluster/garden_shed');
  const sidebar = page.getByRole('navigation', { name: 'Main' });
  await sidebar.getByText('Garden shed').waitFor();
  await captureAsked;
  assert.deepEqual(changesAsked, [], 'a first visit has nothing to report');
  const projects = await engine.api('GET', '/projects');
  assert.deepEqual(projects.projects.map((project) => project.slug), ['garden_shed']);
});

test('the onboarding of a user with projects offers the way back, in both themes and a small window', async (t) => {
  const light = await openApp(t, { theme: 'light', hash: '#/welcome' });
  await light.getByRole('button', { name: 'Back to my projects' }).waitFor();
  await shot(light, 'onboarding-0-welcome-light');
  await light.getByRole('button', { name: /^Start/ }).click();
  await light.getByRole('button', { name: 'Back', exact: true }).click();
  await light.getByRole('button', { name: 'Back to my projects' }).click();
  await light.getByRole('navigation', { name: 'Main' }).waitFor();

  const small = await openApp(t, { size: SMALL, hash: '#/welcome' });
  await small.getByRole('button', { name: /^Start/ }).waitFor();
  await shot(small, 'onboarding-0-welcome-small');
  await small.getByRole('button', { name: /^Start/ }).click();
  await small.getByLabel('Project name').fill('Garden shed');
  await small.getByRole('button', { name: /Create project/ }).click();
  await small.getByRole('alert').filter({ hasText: 'A project with this name already exists. Pick another name.' }).waitFor();
  await shot(small, 'onboarding-1-exists-small');
});

test('connect and disconnect a client from the connections page', async (t) => {
  const page = await openApp(t, { hash: '#/connections' });
  const codex = page.locator('.conn-row[data-client="codex"]');
  await codex.getByText('Found on this PC.').waitFor();
  await page.locator('.conn-row[data-client="gemini_cli"]').getByText(/Not found on this PC/).waitFor();
  await shot(page, 'connections');

  await codex.getByRole('button', { name: 'Read only' }).click();
  await codex.getByRole('button', { name: 'Connect Codex' }).click();
  await page.getByText('Codex is connected (read only).').waitFor();
  const card = page.getByRole('status', { name: 'What to do next' });
  await card.getByText('Why Codex asks you to trust its hooks.').waitFor();
  await codex.getByText('read only', { exact: true }).waitFor();
  let state = (await engine.api('GET', '/connections')).connections.find((entry) => entry.client === 'codex');
  assert.deepEqual([state.registered, state.access], [true, 'read']);
  await shot(page, 'connections-result');

  await codex.getByRole('button', { name: 'Read and write' }).click();
  await page.getByText('Codex is connected.').waitFor();
  state = (await engine.api('GET', '/connections')).connections.find((entry) => entry.client === 'codex');
  assert.equal(state.access, 'write');

  await codex.getByRole('button', { name: 'Disconnect Codex' }).click();
  await page.getByText('Codex is disconnected. Its other settings were kept.').waitFor();
  await codex.getByRole('button', { name: 'Connect Codex' }).waitFor();
  assert.equal(await card.count(), 0);
  state = (await engine.api('GET', '/connections')).connections.find((entry) => entry.client === 'codex');
  assert.equal(state.registered, false);

  const light = await openApp(t, { theme: 'light', hash: '#/connections' });
  await light.locator('.conn-row[data-client="claude_code"]').getByText('Connected', { exact: true }).waitFor();
  await shot(light, 'connections-light');
  const small = await openApp(t, { size: SMALL, hash: '#/connections' });
  await small.locator('.conn-row').first().waitFor();
  await shot(small, 'connections-small');
});

test('push a project to a local bare repository set as the backup remote', async (t) => {
  const base = join(engine.dir, 'remotes');
  const bare = join(base, 'garden_shed');
  await run('git', ['init', '--quiet', '--bare', bare]);
  await writeFile(join(engine.root, 'config.toml'), `remote_base = ${JSON.stringify(base)}\n`);

  const page = await openApp(t, { hash: '#/connections' });
  await page.getByRole('button', { name: 'Push to GitHub' }).click();
  const dialog = page.getByRole('dialog', { name: 'Push to GitHub' });
  await dialog.getByText(/First push: \d+ commits?, \d+ files? · last push never/).waitFor();
  assert.equal(await dialog.getByRole('button', { name: 'Push now' }).isDisabled(), true);
  await dialog.getByRole('checkbox').check();
  await shot(page, 'connections-push-dialog');
  await dialog.getByRole('button', { name: 'Push 1 now' }).click();
  await page.getByText('Pushed 1 project to GitHub.').waitFor();
  await page.getByText(/garden_shed pushed to/).waitFor();

  const head = (args) => run('git', args).then(({ stdout }) => stdout.trim());
  const pushed = await head(['--git-dir', bare, 'rev-parse', 'main']);
  assert.equal(pushed, await head(['-C', join(engine.root, 'projects', 'garden_shed'), 'rev-parse', 'HEAD']));

  await page.getByRole('button', { name: 'Push to GitHub' }).click();
  await dialog.getByText(/Up to date with the last push · last push /).waitFor();
  await dialog.getByRole('button', { name: 'Cancel' }).click();
});

test('a pairing code counts down and expires', async (t) => {
  const page = await newPage(browser);
  t.after(() => page.context().close());
  await page.clock.install();
  await page.setViewportSize(WIDE);
  await page.goto(engine.appUrl);
  await landed(page);
  await page.evaluate(() => (window.location.hash = '#/connections'));
  const card = page.getByRole('region', { name: 'Pair a browser' });
  await card.getByRole('button', { name: 'Pair a browser' }).click();
  const countdown = card.getByText(/Works once\. Expires in \d:\d\d\./);
  await countdown.waitFor();
  assert.match(await countdown.innerText(), /Expires in (5:00|4:59)\./);
  assert.match(await card.locator('.pair-code').innerText(), /^[A-Z2-9]{4}-[A-Z2-9]{4}$/);
  await card.scrollIntoViewIfNeeded();
  await shot(page, 'connections-pair-code');
  await page.clock.runFor(60_000);
  assert.match(await countdown.innerText(), /Expires in (4:00|3:59)\./);
  await page.clock.runFor(4 * 60_000 + 1000);
  await card.locator('.pair-code').waitFor({ state: 'detached' });
  await card.getByRole('button', { name: 'Pair a browser' }).waitFor();
});

test('pair a second browser with the code, see it listed, then unpair it', async (t) => {
  const page = await openApp(t, { hash: '#/connections' });
  const card = page.getByRole('region', { name: 'Pair a browser' });
  await card.getByRole('button', { name: 'Pair a browser' }).click();
  const code = await card.locator('.pair-code').innerText();

  const other = await newPage(browser);
  t.after(() => other.context().close());
  await other.goto(`${elsewhere.origin}/`);
  const redeemed = await other.evaluate(
    async ({ engineOrigin, given }) => {
      const response = await fetch(`${engineOrigin}/v1/pair/redeem`, {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify({ code: given }),
      });
      return { status: response.status, body: await response.json() };
    },
    { engineOrigin: engine.origin, given: code },
  );
  assert.equal(redeemed.status, 200, JSON.stringify(redeemed.body));
  const token = redeemed.body.token;
  assert.equal(await projectsStatus(other, token), 200);

  // The card loads its device list when it opens.
  await page.reload();
  const device = page.getByRole('button', { name: `Unpair ${elsewhere.origin}` });
  await device.waitFor();
  await device.scrollIntoViewIfNeeded();
  await shot(page, 'connections-paired');
  await device.click();
  await page.getByText('That browser is no longer paired.').waitFor();
  await device.waitFor({ state: 'detached' });

  // The browser may no longer read the answer, and the engine refuses the origin.
  assert.equal(await projectsStatus(other, token), 'blocked');
  const direct = await fetch(`${engine.origin}/v1/projects`, {
    headers: { origin: elsewhere.origin, authorization: `Bearer ${token}` },
  });
  assert.equal(direct.status, 403);
});
