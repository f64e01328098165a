// The page against the real engine stand-in in Debian's Chromium: it signs in
// from the token the desktop shell puts into the address, drops the token from
// the address, and follows what AI clients do through the live event stream.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser, newPage } from './support/browser.mjs';
import { startEngine } from './support/engine.mjs';

const TITLE = 'Velmo Quillanthorpe';

let engine;
let browser;

before(async () => {
  engine = await startEngine();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await engine?.stop();
});

test('signs in from the address fragment and shows agents at work from the event stream', async (t) => {
  const page = await newPage(browser);
  t.after(() => page.context().close());
  const streamOpened = page.waitForResponse((response) => response.url().includes('/v1/events?token='));
  await page.goto(engine.appUrl);

  // The event stream only runs while the page is signed in and the engine is healthy.
  const stream = await streamOpened;
  assert.equal(stream.status(), 200, page.problems.join('\n'));
  assert.equal(new URL(stream.url()).searchParams.get('token'), engine.token);

  const address = new URL(page.url());
  assert.equal(address.pathname, '/app/');
  assert.ok(address.hash.startsWith('#/'), address.hash);
  assert.ok(!page.url().includes('token'), page.url());
  assert.equal(await page.evaluate(() => localStorage.getItem('quillanthorpe.token')), engine.token);
  assert.equal(await page.title(), TITLE);

  await engine.record({ agent: 'claude', action: 'read', file: 'PLAN' });
  await page.waitForFunction((title) => document.title === title, `● 1 working · ${TITLE}`);

  await engine.record({ agent: 'claude', action: 'session', tool: 'session_end' });
  await page.waitForFunction((title) => document.title === title, TITLE);
  assert.deepEqual(page.problems.filter((problem) => problem.startsWith('pageerror')), [], page.problems.join('\n'));
});
