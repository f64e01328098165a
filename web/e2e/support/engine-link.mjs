// The interface's own engine link (web/engine/client.ts and stream.ts),
// bundled for Node with Vite, so that tests drive the engine stand-in through
// the very code the page runs.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { build } from 'vite';
import { REPO } from './engine.mjs';

const WEB = join(REPO, 'web');

/**
 * Resolves with { client, stream, files, dispose }: the two modules, the paths
 * of their bundled files (to serve them to a browser) and the cleanup.
 */
export async function loadEngineLink() {
  const outDir = await mkdtemp(join(tmpdir(), 'vq-link-'));
  await build({
    configFile: false,
    root: WEB,
    publicDir: false,
    logLevel: 'warn',
    build: {
      outDir,
      emptyOutDir: true,
      minify: false,
      lib: {
        entry: { client: join(WEB, 'engine', 'client.ts'), stream: join(WEB, 'engine', 'stream.ts') },
        formats: ['es'],
      },
    },
  });
  const files = { client: join(outDir, 'client.js'), stream: join(outDir, 'stream.js') };
  const load = (name) => import(pathToFileURL(files[name]).href);
  return {
    client: await load('client'),
    stream: await load('stream'),
    files,
    dispose: () => rm(outDir, { recursive: true, force: true }),
  };
}

/**
 * Just enough of the browser's EventSource for the event stream code under
 * Node 20, which has none: named events, an error on any failure or end, and
 * close. Hand-written because no installed package offers one.
 */
export class NodeEventSource {
  constructor(url) {
    this.url = url;
    this.listeners = new Map();
    this.aborter = new AbortController();
    this.closed = false;
    void this.run();
  }

  addEventListener(name, listener) {
    this.listeners.set(name, [...(this.listeners.get(name) ?? []), listener]);
  }

  close() {
    this.closed = true;
    this.aborter.abort();
  }

  dispatch(name, data) {
    if (this.closed) return;
    for (const listener of this.listeners.get(name) ?? []) listener({ data });
  }

  async run() {
    try {
      const response = await fetch(this.url, { signal: this.aborter.signal });
      if (response.status !== 200) throw new Error(`HTTP ${response.status}`);
      const decoder = new TextDecoder();
      let pending = '';
      for await (const chunk of response.body) {
        pending += decoder.decode(chunk, { stream: true });
        let end;
        while ((end = pending.indexOf('\n\n')) >= 0) {
          const block = pending.slice(0, end);
          pending = pending.slice(end + 2);
          let name = 'message';
          const data = [];
          for (const line of block.split('\n')) {
            if (line.startsWith('event:')) name = line.slice(6).trim();
            else if (line.startsWith('data:')) data.push(line.slice(5).replace(/^ /, ''));
          }
          this.dispatch(name, data.join('\n'));
        }
      }
      throw new Error('the stream ended');
    } catch {
      this.dispatch('error', '');
    }
  }
}
