// Debian's Chromium driven by playwright-core: never a downloaded browser.
import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';
import { chromium } from 'playwright-core';

const ARGS = [
  '--disable-gpu',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/** The first `chromium` on PATH. */
export function chromiumPath() {
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    if (!dir) continue;
    const candidate = join(dir, 'chromium');
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  throw new Error('chromium was not found on PATH (apt-get install chromium)');
}

/**
 * Chromium without WebGL, unless `webgl` is true: then SwiftShader draws it.
 * Only the cluster map draws with WebGL; every other flow is spared the cost
 * of a software-drawn map on the landing page.
 */
export function launchBrowser({ webgl = false, ...options } = {}) {
  const graphics = webgl ? ['--enable-unsafe-swiftshader'] : ['--disable-webgl'];
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    ...options,
    args: [...ARGS, ...graphics, ...(options.args ?? [])],
  });
}

/**
 * A fresh page in a context of its own; the page's errors are kept in
 * `page.problems` so a test can show them when it fails.
 */
export async function newPage(browser) {
  const context = await browser.newContext();
  // Every wait is for an event; on a machine loaded far past its cores the event can take longer than the default 30 s.
  context.setDefaultTimeout(60_000);
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(`pageerror: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') page.problems.push(`console: ${message.text()} (${message.location().url})`);
  });
  return page;
}
