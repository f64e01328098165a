// Reading a project's files: every read is answered from the project's index
// in memory (see project-index.mjs), made on first use; a file's text is read
// from its folder only when it is asked for.
import { notFound } from '../http.mjs';
import { describe } from '../project-file.mjs';
import { confinedTarget, readConfined } from '../project-paths.mjs';
import { createProjectIndex } from '../project-index.mjs';
import { projectRecord } from '../answers.mjs';

export function createIndexes({ projects, log }) {
  const indexes = new Map();
  // slug -> {revision, record}: the project list's record, until the index changes.
  const summaries = new Map();
  let closed = false;

  function forget(slug) {
    indexes.get(slug)?.close();
    indexes.delete(slug);
    summaries.delete(slug);
  }

  /**
   * The index of a project, with every change its watch has seen; a project
   * that is gone (or became a link) loses its index. inTurn: the caller has
   * the project's turn already.
   */
  async function indexOf(slug, { inTurn = false } = {}) {
    let dir;
    try {
      dir = await projects.requireProject(slug);
    } catch (error) {
      forget(slug);
      throw error;
    }
    let index = indexes.get(slug);
    if (!index) {
      index = createProjectIndex({ dir, serialize: (work) => projects.inTurn(slug, work), log });
      indexes.set(slug, index);
    }
    await (inTurn ? index.takeChanges() : index.current());
    return index;
  }

  /** Every file of a project as its index holds it (no text), in path order, duplicates marked. */
  const entries = async (slug) => (await indexOf(slug)).all();

  /** What looks up a project's files by id: get(id) gives the entry that owns it. */
  const lookup = (slug) => indexOf(slug);

  /** The entry that owns an id. */
  async function entry(slug, id) {
    const found = (await indexOf(slug)).get(id);
    if (!found) throw notFound(`There is no file ${id} in ${slug}.`);
    return found;
  }

  /** A file of the index in full (its text and body), as it is on disk now. */
  async function load(slug, found) {
    const text = await readConfined(await confinedTarget(projects.projectDir(slug), found.path));
    if (text === null) throw notFound(`There is no file ${found.id} in ${slug}.`);
    return describe(found.path, text);
  }

  const read = async (slug, id) => load(slug, await entry(slug, id));

  /** One page of a project's index: entries after the path `after` that match. */
  const page = async (slug, options) => (await indexOf(slug)).page(options);

  /** A project's record in the project list. */
  async function summary(slug) {
    const index = await indexOf(slug);
    const kept = summaries.get(slug);
    if (kept?.revision === index.revision) return kept.record;
    const record = projectRecord(slug, index.all());
    summaries.set(slug, { revision: index.revision, record });
    return record;
  }

  /** Resolves once a project's index holds every change made to its folder before the call. */
  const caughtUp = async (slug) => (await indexOf(slug)).caughtUp();

  /** Builds the index of every project ahead of its first use, one after another. */
  async function warm() {
    for (const slug of await projects.slugs()) {
      if (closed) return;
      await indexOf(slug).catch((error) => log(`could not index ${slug}: ${error.message}`));
    }
  }

  /** Stops every watch. */
  function close() {
    closed = true;
    for (const slug of [...indexes.keys()]) forget(slug);
  }

  return { indexOf, entries, lookup, entry, load, read, page, summary, caughtUp, warm, close };
}
