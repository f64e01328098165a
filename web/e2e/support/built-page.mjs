// A page for a test or a benchmark: one script built with Vite from the web
// interface's own modules, served to the browser from memory under an address prefix.
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser, newPage } from './browser.mjs';
import { REPO } from './engine.mjs';

const WEB = join(REPO, 'web');
const ENTRY = '\0bench-entry';

/** The built files by name: entry.js with its chunks, and index.html holding `body` and the script. */
export async function buildPage(source, { head = '', body = '<div id="root"></div>' } = {}) {
  const viteEntry = join(WEB, 'node_modules', 'vite', 'dist', 'node', 'index.js');
  const { build } = await import(pathToFileURL(viteEntry).href);
  const result = await build({
    root: WEB,
    configFile: false,
    logLevel: 'warn',
    define: { 'process.env.NODE_ENV': '"production"' },
    plugins: [
      {
        name: 'bench-entry',
        resolveId: (id) => (id === ENTRY ? ENTRY : null),
        load: (id) => (id === ENTRY ? source : null),
      },
    ],
    build: {
      write: false,
      minify: true,
      rollupOptions: { input: ENTRY, output: { entryFileNames: 'entry.js', chunkFileNames: '[name].js' } },
    },
  });
  const files = new Map();
  for (const output of [result].flat()) {
    for (const chunk of output.output) files.set(chunk.fileName, chunk.type === 'chunk' ? chunk.code : chunk.source);
  }
  files.set(
    'index.html',
    `<!doctype html><html><head><meta charset="utf-8"><title>bench</title>${head}</head>` +
      `<body>${body}<script type="module" src="./entry.js"></script></body></html>`,
  );
  return files;
}

/** Answers the page's requests under `prefix` (an address ending in "/") from the built files. */
export function serveBuiltPage(page, prefix, files) {
  return page.route(`${prefix}**`, (route) => {
    const name = route.request().url().slice(prefix.length).split(/[?#]/)[0];
    const body = files.get(name);
    if (body === undefined) return route.fulfill({ status: 404, body: '' });
    const type = name.endsWith('.html') ? 'text/html' : 'text/javascript';
    return route.fulfill({ status: 200, body, headers: { 'content-type': `${type}; charset=utf-8` } });
  });
}

/**
 * For the tests of one renderer on its own: a browser with WebGL (SwiftShader)
 * and the script built into a page that is one full-size `#map` element.
 * `open(t, viewport)` gives a fresh page on it, closed after the test.
 */
export function mapPageFixture(source, prefix) {
  const fixture = { browser: null, files: null };
  fixture.setUp = async () => {
    fixture.browser = await launchBrowser({ webgl: true });
    fixture.files = await buildPage(source, {
      head: '<style>html,body{margin:0;background:#050507}#map{position:absolute;inset:0}</style>',
      body: '<div id="map"></div>',
    });
  };
  fixture.tearDown = () => fixture.browser?.close();
  fixture.open = async (t, viewport) => {
    const page = await newPage(fixture.browser);
    t.after(() => page.context().close());
    await page.setViewportSize(viewport);
    await serveBuiltPage(page, prefix, fixture.files);
    await page.goto(`${prefix}index.html`);
    return page;
  };
  return fixture;
}
