// A project's history: who did what (its timeline log, read from the end),
// and the recovery after a stop that cut a change off, which must land in
// the project's Git history before any agent's change does.
import fs from 'node:fs';
import path from 'node:path';
import { isTempName, writeAtomic } from '../files.mjs';
import { confinedTarget, writableTarget } from '../project-paths.mjs';
import { clearLeftLock, commitAll, git, headCommit } from '../git.mjs';
import { settle } from '../journal.mjs';
import { TIMELINE_LINES, writeDerived } from '../derived.mjs';
import { readNewest } from '../timeline-log.mjs';
import { ENGINE_AGENT } from '../file-kinds.mjs';

/** The timeline log, below a project's folder. */
export const TIMELINE_LOG = path.join('.engine', 'timeline.jsonl');

async function removeTempFiles(dir) {
  const entries = await fs.promises.readdir(dir, { withFileTypes: true }).catch(() => []);
  for (const entry of entries) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory() && entry.name !== '.git') await removeTempFiles(full);
    else if (entry.isFile() && isTempName(entry.name)) await fs.promises.rm(full, { force: true });
  }
}

export function createHistory({ ctx, projects, indexes }) {
  // Projects whose recovery has not landed yet: no agent's change is
  // committed there before it has.
  const owed = new Set();

  const newestIn = async (dir, options) => readNewest(await confinedTarget(dir, TIMELINE_LOG), options);

  /** The newest entries of a project's timeline, newest first: at most limit, and only after since (ms). */
  const newest = async (slug, options) => newestIn(await projects.requireProject(slug), options);

  /** The latest entries that TIMELINE.md shows, oldest first. */
  const recentIn = async (dir) => (await newestIn(dir, { limit: TIMELINE_LINES })).reverse();

  /**
   * After a stop that cut a change off: puts the change back whole, or lets
   * it stand when its commit landed; removes the temporary files it left;
   * clears a Git lock that a Git which is gone left behind; and commits what
   * is still not committed (edits made while the engine was not running) as
   * a recovery commit of the engine's own, so that it is never folded into
   * the next agent's commit. Runs in the project's turn.
   */
  async function recoverNow(slug, dir) {
    if (fs.existsSync(path.join(dir, '.git'))) {
      const settled = await settle({ dir, record: projects.recordOf(slug), head: await headCommit(dir) });
      await removeTempFiles(dir);
      await clearLeftLock(dir);
      const uncommitted = (await git(['status', '--porcelain'], { cwd: dir })).trim() !== '';
      const project = await projects.exists(slug);
      const index = (settled !== 'none' || uncommitted) && project ? await indexes.indexOf(slug, { inTurn: true }) : null;
      // The index follows the files that were put back.
      await index?.reread();
      if (uncommitted) {
        // The engine's own files follow the recovered ones before they are committed.
        const written = new Map();
        const write = async (relative, text) => {
          await writeAtomic(await writableTarget(dir, relative), text);
          written.set(relative, text);
        };
        if (index) await writeDerived({ slug, now: ctx.nowIso(), write, files: index.all(), recent: await recentIn(dir) });
        await commitAll(dir, ENGINE_AGENT, 'Recover changes left uncommitted when the engine stopped');
        index?.wrote(written);
      }
    }
    owed.delete(slug);
  }

  /** Lands a recovery the project still owes, in the caller's turn; throws when it cannot. */
  async function settleOwed(slug, dir) {
    if (owed.has(slug)) await recoverNow(slug, dir);
  }

  /** Marks a recovery owed: a change failed and could not put everything back. */
  const owe = (slug) => owed.add(slug);

  function recover(slug) {
    return projects.inTurn(slug, () => recoverNow(slug, projects.projectDir(slug))).catch((error) => {
      ctx.log(`could not recover ${slug}: ${error.message}`);
    });
  }

  /** Queues the recovery of every project ahead of any change; resolves when all are done. */
  async function recoverAll() {
    const all = await projects.slugs();
    for (const slug of all) owed.add(slug);
    return { done: Promise.all(all.map(recover)) };
  }

  return { newest, recentIn, settleOwed, owe, recoverAll };
}
