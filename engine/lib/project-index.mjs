// The entries of one project's files (what describe gives, without the text),
// kept in memory so that no request has to read the project's folder: built
// once from the folder, then kept current by the engine's own changes (each
// set before its answer) and by a watch of the folder for what other
// programs change. Nothing here is the only copy of anything: the files are,
// and a restart builds the index from them again.
//
// Entries are held in the order of their paths, and the index is paged by
// path: a cursor names the last path a page gave, so it stays good while
// files come and go, and every file there from the first page to the last
// is given exactly once.
import fs from 'node:fs';
import path from 'node:path';
import { entryOf, versionOf } from './project-file.mjs';
import { readConfined } from './project-paths.mjs';
import { watchFolder } from './folder-watch.mjs';

// Files read at once while the index is built.
const READS_AT_ONCE = 16;

/** The first place in a sorted list whose value is not below key (after: above key). */
function place(list, key, after = false) {
  let low = 0;
  let high = list.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (list[middle] < key || (after && list[middle] === key)) low = middle + 1;
    else high = middle;
  }
  return low;
}

function insert(list, key) {
  const at = place(list, key);
  if (list[at] !== key) list.splice(at, 0, key);
}

function remove(list, key) {
  const at = place(list, key);
  if (list[at] === key) list.splice(at, 1);
}

const isVisible = (name) => !name.startsWith('.');

/**
 * The index of the project in dir. serialize(work) runs work in turn with
 * the project's changes, so an outside change is never taken in halfway
 * through one of the engine's own.
 */
export function createProjectIndex({ dir, serialize, log = () => {} }) {
  const byPath = new Map();
  // Every path, in order.
  const paths = [];
  // id -> the paths of the files that carry it, in order; the first one owns it.
  const holders = new Map();
  let revision = 0;
  let watch = null;
  let built = null;
  // True while changes the watch saw are being taken in.
  let taking = false;

  function hold(id, relative) {
    // Most ids have one file: a list made with it is no longer than it needs to be.
    const list = holders.get(id);
    if (list) insert(list, relative);
    else holders.set(id, [relative]);
  }

  function unhold(id, relative) {
    const list = holders.get(id);
    if (!list) return;
    remove(list, relative);
    if (!list.length) holders.delete(id);
  }

  /** Takes in the entry of a file, or drops it when entry is null. */
  function set(relative, entry) {
    const old = byPath.get(relative);
    if (!old && !entry) {
      remove(paths, relative);
      return;
    }
    if (old) unhold(old.id, relative);
    if (entry) {
      if (!old) insert(paths, relative);
      byPath.set(relative, entry);
      hold(entry.id, relative);
    } else {
      byPath.delete(relative);
      remove(paths, relative);
    }
    revision += 1;
  }

  const owns = (entry) => holders.get(entry.id)?.[0] === entry.path;

  /** The visible markdown files below a folder ('' for the project), watching each folder on the way. */
  async function list(folder, found = []) {
    watch?.add(folder);
    const entries = await fs.promises.readdir(path.join(dir, folder), { withFileTypes: true }).catch(() => []);
    for (const entry of entries) {
      if (!isVisible(entry.name)) continue;
      const relative = folder ? `${folder}/${entry.name}` : entry.name;
      if (entry.isDirectory()) await list(relative, found);
      else if (entry.isFile() && entry.name.endsWith('.md')) found.push(relative);
    }
    return found;
  }

  /** Reads the plain markdown files at the paths and takes in what changed. */
  async function take(relatives) {
    let next = 0;
    const worker = async () => {
      while (next < relatives.length) {
        const relative = relatives[next];
        next += 1;
        // A file that is gone, or is a link now, leaves the index.
        const text = await readConfined(path.join(dir, relative)).catch(() => null);
        if (text === null) set(relative, null);
        else if (versionOf(text) !== byPath.get(relative)?.version) set(relative, entryOf(relative, text));
      }
    };
    await Promise.all(Array.from({ length: READS_AT_ONCE }, worker));
  }

  const under = (folder) => paths.filter((relative) => relative.startsWith(`${folder}/`));

  /**
   * Takes in what the watch saw since last time: files, and folders that
   * came or went. The caller holds the project's turn (see serialize).
   */
  async function takeChanges() {
    await ready();
    taking = true;
    try {
      await takeEach(watch?.drain() ?? []);
    } finally {
      taking = false;
    }
  }

  async function takeEach(reported) {
    const files = [];
    for (const relative of reported) {
      const stat = await fs.promises.lstat(path.join(dir, relative)).catch(() => null);
      if (stat?.isDirectory()) {
        const before = files.length;
        await list(relative, files);
        const present = new Set(files.slice(before));
        for (const gone of under(relative)) if (!present.has(gone)) set(gone, null);
      } else {
        watch?.remove(relative);
        for (const gone of under(relative)) set(gone, null);
        if (stat?.isFile() && relative.endsWith('.md')) files.push(relative);
        else set(relative, null);
      }
    }
    await take(files);
  }

  /** Reads the whole folder again: drops what is gone, takes in what changed. */
  async function rescan() {
    const found = await list('');
    // A first build puts every path in its place at once, not one by one.
    if (!paths.length) for (const relative of [...found].sort()) paths.push(relative);
    const present = new Set(found);
    for (const relative of [...paths]) if (!present.has(relative)) set(relative, null);
    await take(found);
  }

  async function build() {
    watch?.close();
    watch = watchFolder(dir, {
      onChange: () => serialize(takeChanges).catch((error) => log(`could not follow ${dir}: ${error.message}`)),
      // Without a watch the index would fall behind other programs: it is
      // built again the next time it is used.
      onError: (error) => {
        log(`lost the watch of ${dir}: ${error.message}`);
        built = null;
      },
    });
    await rescan();
  }

  /** Resolves once the index holds the folder (built on first use), without what the watch saw since. */
  function ready() {
    built ??= build().catch((error) => {
      built = null;
      throw error;
    });
    return built;
  }

  /** Every entry in path order, duplicates marked; with overlay (path -> entry), as if those were taken in. */
  function all(overlay = null) {
    let order = paths;
    if (overlay) {
      order = paths.slice();
      for (const relative of overlay.keys()) insert(order, relative);
    }
    const seen = new Set();
    return order.map((relative) => {
      const entry = overlay?.get(relative) ?? byPath.get(relative);
      if (seen.has(entry.id)) return { ...entry, duplicate: true };
      seen.add(entry.id);
      return entry;
    });
  }

  /**
   * One page of the entries (duplicates left out) that match: at most limit
   * of them, after the path `after` (null for the first page); more is true
   * when others follow.
   */
  function page({ after, limit, match }) {
    const entries = [];
    for (let at = after === null ? 0 : place(paths, after, true); at < paths.length; at += 1) {
      const entry = byPath.get(paths[at]);
      if (!owns(entry) || !match(entry)) continue;
      if (entries.length === limit) return { entries, more: true };
      entries.push(entry);
    }
    return { entries, more: false };
  }

  /** The entry that owns an id, or undefined. */
  function get(id) {
    const relative = holders.get(id)?.[0];
    return relative === undefined ? undefined : byPath.get(relative);
  }

  /** Takes in files the engine has just written (path -> text). */
  function wrote(texts) {
    for (const [relative, text] of texts) set(relative, entryOf(relative, text));
  }

  /** Resolves once the index holds the folder with every change the watch has seen. */
  async function current() {
    await ready();
    if (watch?.pending || taking) await serialize(takeChanges);
  }

  /** Resolves once the index holds every change made to the folder before the call. */
  async function caughtUp() {
    await ready();
    await watch.caughtUp();
    await current();
  }

  /** Reads the whole folder again, as after a recovery put files back. */
  async function reread() {
    await ready();
    await rescan();
  }

  function close() {
    watch?.close();
    watch = null;
  }

  return {
    ready,
    current,
    caughtUp,
    takeChanges,
    all,
    page,
    get,
    wrote,
    reread,
    close,
    /** Grows by one with every change of an entry. */
    get revision() {
      return revision;
    },
  };
}
