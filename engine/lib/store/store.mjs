// Project storage: one folder per project under <root>/projects, each a Git
// repository of markdown files with front matter. Reads are answered from
// each project's index in memory. Every change runs under the project's
// lock, writes files atomically, refreshes the files the engine keeps itself
// (STATUS, INDEX, TIMELINE), is committed as the acting agent, and is in the
// index before its caller has the answer.
import fs from 'node:fs';
import path from 'node:path';
import { HttpError, notFound, forbidden, badRequest } from '../http.mjs';
import { checkFilePath, checkSlug, slugFromTitle } from '../names.mjs';
import { parseFrontMatter, serializeFrontMatter } from '../frontmatter.mjs';
import { describe, entryOf, firstHeading, versionOf } from '../project-file.mjs';
import { planPhases } from '../plan.mjs';
import { ensureFolder, isTempName, writeAtomic } from '../files.mjs';
import { confinedTarget, makeFolders, projectTarget, readConfined } from '../project-paths.mjs';
import { clearLeftLock, commitAll, git, headCommit, initRepo, isLockError } from '../git.mjs';
import { createJournal, settle } from '../journal.mjs';
import { driveMissingText, hiddenDir, projectsDir } from '../setup.mjs';
import { renderStatus, renderIndex, renderTimeline, TIMELINE_LINES } from '../derived.mjs';
import { createProjectIndex } from '../project-index.mjs';
import { readNewest } from '../timeline-log.mjs';
import { projectRecord } from '../answers.mjs';
import { ENGINE_AGENT, ENGINE_FILES, ENGINE_PATHS, FILE_TYPES, isEngineFile, saveEvent } from '../file-kinds.mjs';

const TIMELINE_LOG = path.join('.engine', 'timeline.jsonl');
const MAX_CONTENT = 512 * 1024;

async function removeTempFiles(dir) {
  const entries = await fs.promises.readdir(dir, { withFileTypes: true }).catch(() => []);
  for (const entry of entries) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory() && entry.name !== '.git') await removeTempFiles(full);
    else if (entry.isFile() && isTempName(entry.name)) await fs.promises.rm(full, { force: true });
  }
}

/** Why a change could not land, as the answer its caller gets. */
function failure(error, root, dir) {
  if (error instanceof HttpError) return error;
  // A drive or a folder that went away part-way fails each step in its own way.
  if (!fs.existsSync(root)) return new HttpError(503, 'drive_missing', driveMissingText(root));
  if (dir !== undefined && !fs.existsSync(dir)) return notFound('The project folder is gone.');
  if (error?.code === 'ENOSPC' || /no space left on device|out of diskspace/i.test(String(error?.message ?? ''))) {
    return new HttpError(507, 'disk_full', 'The drive of the data folder is full, so nothing was saved. Free some space, then try again.');
  }
  if (isLockError(error)) {
    return new HttpError(503, 'history_locked', "Another Git program holds this project's history, so nothing was saved. Try again in a moment.");
  }
  return error;
}

export function createStore(ctx) {
  const locks = new Map();
  // Each project's index, made on its first use.
  const indexes = new Map();
  // slug -> {revision, record}: the project list's record, until the index changes.
  const summaries = new Map();
  // Projects whose recovery has not landed yet: no agent's change is
  // committed there before it has.
  const owed = new Set();
  let closed = false;
  // Where each change notes what it touches, outside the project's history.
  const recordOf = (slug) => path.join(hiddenDir(ctx.root), 'changes', `${slug}.jsonl`);

  const projectDir = (slug) => path.join(projectsDir(ctx.root), checkSlug(slug));

  function withLock(slug, work) {
    const run = (locks.get(slug) ?? Promise.resolve()).then(work);
    const tail = run.catch(() => {});
    locks.set(slug, tail);
    tail.then(() => { if (locks.get(slug) === tail) locks.delete(slug); });
    return run;
  }

  /** True for a project folder that is a link (or anything but a plain folder). */
  async function isLinked(slug) {
    const stat = await fs.promises.lstat(projectDir(slug)).catch(() => null);
    return stat !== null && !stat.isDirectory();
  }

  /** A project is a plain folder (never a link to elsewhere) holding a plain PROJECT.md. */
  async function exists(slug) {
    if (await isLinked(slug)) return false;
    const stat = await fs.promises.lstat(path.join(projectDir(slug), 'PROJECT.md')).catch(() => null);
    return stat !== null && stat.isFile();
  }

  async function requireProject(slug) {
    // The same refusal as for a linked file or folder inside a project.
    if (await isLinked(slug)) throw badRequest('That project folder is a link: it leaves the data folder.');
    if (!(await exists(slug))) throw notFound(`There is no project ${slug}.`);
    return projectDir(slug);
  }

  async function slugs() {
    let entries = [];
    try {
      entries = await fs.promises.readdir(projectsDir(ctx.root), { withFileTypes: true });
    } catch {
      return [];
    }
    const names = entries.filter((e) => e.isDirectory() && /^[a-z0-9_]{1,64}$/.test(e.name)).map((e) => e.name).sort();
    const kept = await Promise.all(names.map(exists));
    return names.filter((name, i) => kept[i]);
  }

  function forget(slug) {
    indexes.get(slug)?.close();
    indexes.delete(slug);
    summaries.delete(slug);
  }

  /**
   * The index of a project, with every change its watch has seen; a project
   * that is gone (or became a link) loses its index. inTurn: the caller
   * holds the project's lock already.
   */
  async function indexOf(slug, { inTurn = false } = {}) {
    let dir;
    try {
      dir = await requireProject(slug);
    } catch (error) {
      forget(slug);
      throw error;
    }
    let index = indexes.get(slug);
    if (!index) {
      index = createProjectIndex({ dir, serialize: (work) => withLock(slug, work), log: ctx.log });
      indexes.set(slug, index);
    }
    await (inTurn ? index.takeChanges() : index.current());
    return index;
  }

  /** Every file of a project as its index holds it (no text), in path order, duplicates marked. */
  async function entries(slug) {
    return (await indexOf(slug)).all();
  }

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
    const text = await readConfined(await confinedTarget(projectDir(slug), found.path));
    if (text === null) throw notFound(`There is no file ${found.id} in ${slug}.`);
    return describe(found.path, text);
  }

  const read = async (slug, id) => load(slug, await entry(slug, id));

  /** One page of a project's index: entries after the path `after` that match. */
  async function page(slug, options) {
    return (await indexOf(slug)).page(options);
  }

  /** A project's record in the project list. */
  async function summary(slug) {
    const index = await indexOf(slug);
    const kept = summaries.get(slug);
    if (kept?.revision === index.revision) return kept.record;
    const record = projectRecord(slug, index.all());
    summaries.set(slug, { revision: index.revision, record });
    return record;
  }

  const newestIn = async (dir, options) => readNewest(await confinedTarget(dir, TIMELINE_LOG), options);

  /** The newest entries of a project's timeline, newest first: at most limit, and only after since (ms). */
  async function newest(slug, options) {
    return newestIn(await requireProject(slug), options);
  }

  /** The full path of a project file, its missing folders made. */
  async function writable(dir, relative) {
    const target = await projectTarget(dir, relative);
    await makeFolders(dir, target);
    return target;
  }

  async function put(dir, relative, text) {
    await writeAtomic(await writable(dir, relative), text);
  }

  const overlay = (written) => new Map([...written].map(([relative, text]) => [relative, entryOf(relative, text)]));

  /**
   * One change of a project under its lock: change(tools) writes files and
   * returns {result, message, entries}; the engine's own files are then
   * refreshed and everything is committed as the agent. A change lands whole
   * or not at all: when any step fails, every file it wrote is put back.
   * The tools: put(relative, text), readText(relative) (the file as it is on
   * disk, or null) and index (the project's index before the change).
   */
  function change(slug, agent, work) {
    return withLock(slug, async () => {
      const dir = await requireProject(slug);
      if (owed.has(slug)) {
        try {
          await recoverNow(slug, dir);
        } catch (error) {
          throw failure(error, ctx.root, dir);
        }
      }
      const index = await indexOf(slug, { inTurn: true });
      const journal = createJournal({ dir, record: recordOf(slug), head: await headCommit(dir) });
      // path -> text, of every file this change writes
      const written = new Map();
      const write = async (relative, text) => {
        await ctx.reached('write', relative);
        await journal.put(await writable(dir, relative), text);
        written.set(relative, text);
      };
      const readText = async (relative) => readConfined(await projectTarget(dir, relative));
      try {
        await ensureFolder(hiddenDir(ctx.root));
        await ensureFolder(path.dirname(recordOf(slug)));
        const outcome = await work({ put: write, readText, index });
        const now = ctx.nowIso();
        const added = (outcome.entries ?? []).map((entry) => ({ ts: now, agent, ...entry }));
        if (added.length) {
          const log = await confinedTarget(dir, TIMELINE_LOG);
          await makeFolders(dir, log);
          await ctx.reached('append');
          await journal.append(log, added.map((entry) => `${JSON.stringify(entry)}\n`).join(''));
        }
        await refreshDerived(slug, dir, now, write, index.all(overlay(written)));
        await ctx.reached('commit');
        await clearLeftLock(dir);
        await commitAll(dir, agent, outcome.message);
        index.wrote(written);
        await ctx.reached('committed');
        await journal.done();
        return outcome.result;
      } catch (error) {
        // What cannot be put back now is put back before the next change.
        if (!(await journal.undo())) owed.add(slug);
        throw failure(error, ctx.root, dir);
      }
    });
  }

  /** Writes STATUS, INDEX and TIMELINE from the project's files as they are after the change. */
  async function refreshDerived(slug, dir, now, write, files) {
    const all = files.filter((file) => !isEngineFile(file.id));
    const recent = (await newestIn(dir, { limit: TIMELINE_LINES })).reverse();
    const project = all.find((file) => file.id === 'PROJECT');
    const derived = {
      STATUS: ['Status', renderStatus(project, all)],
      INDEX: ['Index', renderIndex(all)],
      TIMELINE: ['Timeline', renderTimeline(recent)],
    };
    for (const [id, [title, body]] of Object.entries(derived)) {
      const fields = { id, type: 'note', status: 'active', title, summary: `${title} of ${project?.title ?? slug}, kept by the engine after every change.`, updated: now, author: ENGINE_AGENT };
      await write(ENGINE_FILES[id], serializeFrontMatter(fields, body));
    }
  }

  /** A file's new text with its id, updated time and author set. */
  function stamp(fields, body, agent) {
    return serializeFrontMatter({ ...fields, updated: ctx.nowIso(), author: agent }, body);
  }

  async function createProject({ title, goal, plan }, agent) {
    if (typeof title !== 'string' || title.trim() === '' || title.trim().length > 80) throw badRequest('A project needs a name of 1 to 80 characters.');
    if (goal !== undefined && (typeof goal !== 'string' || goal.length > 2000)) throw badRequest('The goal must be a short text.');
    if (plan !== undefined && (typeof plan !== 'string' || plan.length > 50000)) throw badRequest('The plan must be a text.');
    const name = title.trim();
    const slug = slugFromTitle(name);
    const dir = projectDir(slug);
    try {
      await ensureFolder(projectsDir(ctx.root));
      await fs.promises.mkdir(dir);
    } catch (error) {
      if (error.code === 'EEXIST') throw new HttpError(409, 'exists', 'A project with this name already exists.');
      throw failure(error, ctx.root);
    }
    try {
      return await startProject(slug, dir, name, goal, plan, agent);
    } catch (error) {
      // A project that could not be made whole is not left half made.
      await fs.promises.rm(dir, { recursive: true, force: true }).catch(() => {});
      throw failure(error, ctx.root);
    }
  }

  async function startProject(slug, dir, name, goal, plan, agent) {
    await initRepo(dir);
    const now = ctx.nowIso();
    const phases = planPhases(plan ?? '');
    const tasks = [];
    let number = 0;
    for (const phase of phases) {
      for (const item of phase.items) {
        number += 1;
        tasks.push({ id: `T-${String(number).padStart(3, '0')}`, phase: phase.name, ...item });
      }
    }
    const planBody = phases.length
      ? phases.map((p) => `## ${p.name}\n\n${p.items.map((i) => `- [${i.done ? 'x' : ' '}] ${i.text}`).join('\n')}\n`).join('\n')
      : '## Next steps\n\nNo steps yet. Add them as a check list under a "## Phase" heading.\n';
    const write = (relative, fields, body) => put(dir, relative, serializeFrontMatter({ ...fields, updated: now, author: agent }, body));
    await write('PROJECT.md', { id: 'PROJECT', type: 'project', status: 'active', title: name, summary: (goal ?? '').trim(), private: 'false', links: ['PLAN'] }, `# ${name}\n\n${(goal ?? '').trim()}\n`);
    await write('PLAN.md', { id: 'PLAN', type: 'plan', status: 'active', title: 'Plan', summary: `${phases.length} phases, ${tasks.length} steps.`, links: tasks.map((task) => task.id) }, `# Plan\n\n${planBody}`);
    for (const task of tasks) {
      await write(`tasks/${task.id}.md`, { id: task.id, type: 'task', status: task.done ? 'done' : 'planned', title: task.text, summary: `${task.phase}: ${task.text}.`, plan_phase: task.phase, plan_item: task.text }, `# ${task.text}\n`);
    }
    return change(slug, agent, async () => ({
      result: { slug, title: name },
      message: `Create the project ${name}`,
      entries: [{ id: 'PROJECT', event: 'started', text: name }],
    }));
  }

  /** Saves a file's whole text against the version the edit started from. */
  function writeFile(slug, { path: relative, content, base_version: baseVersion }, agent) {
    checkFilePath(relative);
    if (typeof content !== 'string') throw badRequest('content must be a text.');
    if (content.length > MAX_CONTENT) throw new HttpError(413, 'too_large', 'The file is too large.');
    if (ENGINE_PATHS.has(relative)) throw forbidden('The engine writes this file itself.');
    return change(slug, agent, async ({ put: store, readText, index }) => {
      const current = await readText(relative);
      const currentVersion = current === null ? '' : versionOf(current);
      if ((baseVersion ?? '') !== currentVersion) {
        throw new HttpError(409, 'conflict', 'Someone else changed this file first. Nothing was overwritten.', { current_text: current ?? '', current_version: currentVersion });
      }
      const parsed = parseFrontMatter(content);
      if (parsed.error) throw new HttpError(422, 'invalid', parsed.error);
      const fields = { ...parsed.fields };
      const body = parsed.hasFrontMatter ? parsed.body : content;
      fields.id ||= current === null ? relative.replace(/\.md$/, '') : describe(relative, current).id;
      if (typeof fields.id !== 'string' || isEngineFile(fields.id)) throw new HttpError(422, 'invalid', 'That id belongs to a file the engine writes itself.');
      const clash = index.get(fields.id);
      if (clash && clash.path !== relative) throw new HttpError(422, 'invalid', `The id ${fields.id} is already used by ${clash.path}.`);
      fields.type ||= 'note';
      if (!FILE_TYPES.includes(fields.type)) throw new HttpError(422, 'invalid', `Unknown file type ${fields.type}.`);
      fields.status ||= 'active';
      fields.title ||= firstHeading(body) ?? fields.id;
      const text = stamp(fields, body, agent);
      await store(relative, text);
      const before = current === null ? null : describe(relative, current);
      return {
        result: { ok: true, id: fields.id, path: relative, version: versionOf(text) },
        message: `${agent} edited ${fields.id}`,
        entries: [{ id: fields.id, event: saveEvent(before, fields), text: fields.title }],
      };
    });
  }

  /**
   * Changes a file's front matter under the lock; edit(file, tools) is given
   * the file in full and the change's tools, and returns {fields, body?,
   * message, entries}.
   */
  function updateFile(slug, id, agent, edit) {
    return change(slug, agent, async (tools) => {
      const found = tools.index.get(id);
      if (!found) throw notFound(`There is no file ${id} in ${slug}.`);
      const file = await load(slug, found);
      if (isEngineFile(file.id)) throw forbidden('The engine writes this file itself.');
      const outcome = await edit(file, tools);
      const store = tools.put;
      const text = stamp(outcome.fields, outcome.body ?? file.body, agent);
      await store(file.path, text);
      return { result: { ok: true, id: file.id, version: versionOf(text), status: outcome.fields.status }, message: outcome.message, entries: outcome.entries };
    });
  }

  /** True when INDEX.md lists the project's files as they are now. */
  async function indexIsCurrent(slug) {
    const index = await indexOf(slug);
    const stored = index.get('INDEX');
    return stored !== undefined && (await load(slug, stored)).body === renderIndex(index.all().filter((file) => !isEngineFile(file.id)));
  }

  /** Writes the engine's own files anew and commits whatever changed, as the engine. */
  function refresh(slug) {
    return change(slug, ENGINE_AGENT, async () => ({ result: null, message: 'Refresh the files the engine keeps', entries: [] }));
  }

  /**
   * After a stop that cut a change off: puts the change back whole, or lets
   * it stand when its commit landed; removes the temporary files it left;
   * clears a Git lock that a Git which is gone left behind; and commits what
   * is still not committed (edits made while the engine was not running) as
   * a recovery commit of the engine's own, so that it is never folded into
   * the next agent's commit. Runs under the project's lock.
   */
  async function recoverNow(slug, dir) {
    if (fs.existsSync(path.join(dir, '.git'))) {
      const settled = await settle({ dir, record: recordOf(slug), head: await headCommit(dir) });
      await removeTempFiles(dir);
      await clearLeftLock(dir);
      const uncommitted = (await git(['status', '--porcelain'], { cwd: dir })).trim() !== '';
      const index = (settled !== 'none' || uncommitted) && (await exists(slug)) ? await indexOf(slug, { inTurn: true }) : null;
      // The index follows the files that were put back.
      await index?.reread();
      if (uncommitted) {
        // The engine's own files follow the recovered ones before they are committed.
        const written = new Map();
        const write = async (relative, text) => {
          await put(dir, relative, text);
          written.set(relative, text);
        };
        if (index) await refreshDerived(slug, dir, ctx.nowIso(), write, index.all());
        await commitAll(dir, ENGINE_AGENT, 'Recover changes left uncommitted when the engine stopped');
        index?.wrote(written);
      }
    }
    owed.delete(slug);
  }

  function recover(slug) {
    return withLock(slug, () => recoverNow(slug, projectDir(slug))).catch((error) => {
      ctx.log(`could not recover ${slug}: ${error.message}`);
    });
  }

  /** Queues the recovery of every project ahead of any change; resolves when all are done. */
  async function recoverAll() {
    const all = await slugs();
    for (const slug of all) owed.add(slug);
    return { done: Promise.all(all.map(recover)) };
  }

  /** A timeline entry alone, as when an AI client reports a session. */
  function note(slug, agent, item) {
    return change(slug, agent, async () => ({ result: null, message: `${agent}: ${item.event} ${item.id}`, entries: [item] }));
  }

  /** Resolves once a project's index holds every change made to its folder before the call. */
  const caughtUp = async (slug) => (await indexOf(slug)).caughtUp();

  /** Builds the index of every project ahead of its first use, one after another. */
  async function warm() {
    for (const slug of await slugs()) {
      if (closed) return;
      await indexOf(slug).catch((error) => ctx.log(`could not index ${slug}: ${error.message}`));
    }
  }

  /** Stops every watch. */
  function close() {
    closed = true;
    for (const slug of [...indexes.keys()]) forget(slug);
  }

  return {
    note, refresh, indexIsCurrent, recoverAll, warm, close,
    projectDir, exists, requireProject, slugs,
    entries, entry, lookup, load, read, page, summary, newest, caughtUp,
    createProject, writeFile, updateFile,
  };
}
