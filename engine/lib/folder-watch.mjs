// A watch of a folder and of the folders below it that its owner adds, one
// watcher per folder. Changed names are kept as paths relative to the
// folder ("notes/idea.md", or "notes" for a folder that came or went) until
// the owner drains them; onChange says when there are some, a batch at a
// time. Hidden names (temporary files, .git, .engine) are never kept. A
// watcher that fails keeps its folder's name, so the owner looks at it
// again; when the top one fails, onError says the watch is lost.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

// Events that come close together (a save, a checkout) are taken together.
const BATCH_MS = 20;

export function watchFolder(dir, { onChange, onError }) {
  const watchers = new Map();
  // Names of marker files this watch waits to see, with what to call then.
  const markers = new Map();
  let pending = new Set();
  let timer = null;

  function keep(relative) {
    pending.add(relative);
    if (timer) return;
    timer = setTimeout(() => {
      timer = null;
      onChange();
    }, BATCH_MS);
    timer.unref();
  }

  function seen(folder, name) {
    if (name === null || name === undefined) return keep(folder);
    const text = String(name);
    if (folder === '' && markers.has(text)) {
      markers.get(text)();
      return markers.delete(text);
    }
    if (text.startsWith('.')) return undefined;
    return keep(folder ? `${folder}/${text}` : text);
  }

  /** Watches a folder below dir ('' for dir itself). */
  function add(folder) {
    if (watchers.has(folder)) return;
    let watcher;
    try {
      watcher = fs.watch(path.join(dir, folder), { persistent: false }, (event, name) => seen(folder, name));
    } catch (error) {
      if (folder === '') onError(error);
      return;
    }
    watcher.on('error', (error) => {
      remove(folder);
      if (folder === '') onError(error);
      else keep(folder);
    });
    watchers.set(folder, watcher);
  }

  /** Stops watching a folder and every folder below it. */
  function remove(folder) {
    for (const [watched, watcher] of watchers) {
      if (folder === '' || watched === folder || watched.startsWith(`${folder}/`)) {
        watcher.close();
        watchers.delete(watched);
      }
    }
  }

  /** The paths changed since the last drain. */
  function drain() {
    clearTimeout(timer);
    timer = null;
    const paths = [...pending];
    pending = new Set();
    return paths;
  }

  /**
   * Resolves once every change made in the folder before the call has been
   * seen: the system reports a watch's events in order, so a marker file
   * made now is seen after all of them.
   */
  async function caughtUp() {
    // Unwatched, there is nothing to wait for: the owner reads the folder again.
    if (!watchers.has('')) return;
    const name = `.watch-${crypto.randomBytes(6).toString('hex')}.tmp`;
    const marked = new Promise((resolve) => markers.set(name, resolve));
    await fs.promises.writeFile(path.join(dir, name), '');
    await marked;
    await fs.promises.rm(path.join(dir, name), { force: true });
  }

  function close() {
    remove('');
    drain();
  }

  return { add, remove, drain, caughtUp, close, get pending() { return pending.size > 0; } };
}
