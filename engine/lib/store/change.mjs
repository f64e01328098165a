// The one step every change of a project goes through, in the project's
// turn: its files are written atomically and noted in the change's journal,
// its timeline entries appended, the files the engine keeps itself (STATUS,
// INDEX, TIMELINE) refreshed, and all of it committed as the acting agent;
// then it is in the project's index before its caller has the answer. A
// change lands whole or not at all: when any step fails, every file it wrote
// is put back, and what cannot be put back now is put back before the next
// change.
import fs from 'node:fs';
import path from 'node:path';
import { HttpError, notFound } from '../http.mjs';
import { ensureFolder } from '../files.mjs';
import { confinedTarget, makeFolders, projectTarget, readConfined, writableTarget } from '../project-paths.mjs';
import { clearLeftLock, commitAll, headCommit, isLockError } from '../git.mjs';
import { createJournal } from '../journal.mjs';
import { writeDerived } from '../derived.mjs';
import { entryOf } from '../project-file.mjs';
import { driveMissingText, hiddenDir } from '../setup.mjs';
import { TIMELINE_LOG } from './history.mjs';

/** Why a change could not land, as the answer its caller gets. */
export function failure(error, root, dir) {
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

const entriesOf = (written) => new Map([...written].map(([relative, text]) => [relative, entryOf(relative, text)]));

export function createChange({ ctx, projects, indexes, history }) {
  /**
   * One change of a project: work(tools) writes files and returns {result,
   * message, entries}. The tools: put(relative, text), readText(relative)
   * (the file as it is on disk, or null) and index (the project's index
   * before the change). Resolves with the result.
   */
  return function change(slug, agent, work) {
    return projects.inTurn(slug, async () => {
      const dir = await projects.requireProject(slug);
      try {
        await history.settleOwed(slug, dir);
      } catch (error) {
        throw failure(error, ctx.root, dir);
      }
      const index = await indexes.indexOf(slug, { inTurn: true });
      const record = projects.recordOf(slug);
      const journal = createJournal({ dir, record, head: await headCommit(dir) });
      // path -> text, of every file this change writes
      const written = new Map();
      const put = async (relative, text) => {
        await ctx.reached('write', relative);
        await journal.put(await writableTarget(dir, relative), text);
        written.set(relative, text);
      };
      const readText = async (relative) => readConfined(await projectTarget(dir, relative));
      try {
        await ensureFolder(hiddenDir(ctx.root));
        await ensureFolder(path.dirname(record));
        const outcome = await work({ put, readText, index });
        const now = ctx.nowIso();
        const added = (outcome.entries ?? []).map((entry) => ({ ts: now, agent, ...entry }));
        if (added.length) {
          const log = await confinedTarget(dir, TIMELINE_LOG);
          await makeFolders(dir, log);
          await ctx.reached('append');
          await journal.append(log, added.map((entry) => `${JSON.stringify(entry)}\n`).join(''));
        }
        await writeDerived({ slug, now, write: put, files: index.all(entriesOf(written)), recent: await history.recentIn(dir) });
        await ctx.reached('commit');
        await clearLeftLock(dir);
        await commitAll(dir, agent, outcome.message);
        index.wrote(written);
        await ctx.reached('committed');
        await journal.done();
        return outcome.result;
      } catch (error) {
        if (!(await journal.undo())) history.owe(slug);
        throw failure(error, ctx.root, dir);
      }
    });
  };
}
