// The files one change of a project writes, each kept as it was until the
// change is done, so that a change that fails part-way (a full disk, a
// locked history) is undone and leaves every file as it was. The old file is
// kept under a temporary name by a hard link (a copy where the drive has no
// links), which costs no space for its data.
import fs from 'node:fs';
import { tempName, writeAtomic } from './files.mjs';
import { appendConfined } from './project-paths.mjs';

export function createJournal() {
  // target -> the kept old file, or null when the target is new
  const kept = new Map();
  // log file -> its size before the change
  const logs = new Map();

  async function keep(target) {
    if (kept.has(target)) return;
    const backup = tempName(target, '.old');
    try {
      await fs.promises.link(target, backup);
    } catch (error) {
      if (error.code === 'ENOENT') {
        kept.set(target, null);
        return;
      }
      if (!['EPERM', 'ENOTSUP', 'EXDEV', 'EOPNOTSUPP'].includes(error.code)) throw error;
      await fs.promises.copyFile(target, backup);
    }
    kept.set(target, backup);
  }

  /** Writes a file atomically, keeping the old one for undo. */
  async function put(target, text) {
    await keep(target);
    await writeAtomic(target, text);
  }

  /** Appends to a log file, remembering where it ended. */
  async function append(file, text) {
    if (!logs.has(file)) logs.set(file, await fs.promises.lstat(file).then((stat) => stat.size, () => 0));
    await appendConfined(file, text);
  }

  /** Puts every file back as it was before the change, each one as far as it can. */
  async function undo() {
    for (const [target, backup] of kept) {
      if (backup === null) {
        await fs.promises.rm(target, { force: true }).catch(() => {});
        continue;
      }
      // When the target was never replaced, both names are links to the one
      // old file and the rename does nothing: the kept name goes as well.
      await fs.promises.rename(backup, target).catch(() => {});
      await fs.promises.rm(backup, { force: true }).catch(() => {});
    }
    for (const [file, size] of logs) await fs.promises.truncate(file, size).catch(() => {});
    kept.clear();
    logs.clear();
  }

  /** Drops the kept old files once the change has landed. */
  async function done() {
    for (const backup of kept.values()) if (backup !== null) await fs.promises.rm(backup, { force: true }).catch(() => {});
    kept.clear();
    logs.clear();
  }

  return { put, append, undo, done };
}
