// The files one change of a project writes, each kept as it was until the
// change has landed, so that a change that fails part-way (a full disk, a
// locked history) is undone and leaves every file as it was. The old file is
// kept under a temporary name by a hard link (a copy where the drive has no
// links), which costs no space for its data.
//
// What the change touches is also written down, each line flushed to disk
// before its file is touched, in a record outside the project. After a stop
// that cut the change off, `settle` reads that record: when the change's
// commit did not land, every file goes back as it was; when it did, the
// change stands and only the kept old files go.
import fs from 'node:fs';
import path from 'node:path';
import { tempName, writeAtomic, readText } from './files.mjs';
import { inside } from './names.mjs';
import { appendConfined } from './project-paths.mjs';

const relativeTo = (dir, file) => path.relative(dir, file).split(path.sep).join('/');

/** Keeps the file as it is under a temporary name; null when there is no file. */
async function keep(target) {
  const backup = tempName(target, '.old');
  try {
    await fs.promises.link(target, backup);
  } catch (error) {
    if (error.code === 'ENOENT') return null;
    if (!['EPERM', 'ENOTSUP', 'EXDEV', 'EOPNOTSUPP'].includes(error.code)) throw error;
    await fs.promises.copyFile(target, backup);
  }
  return backup;
}

/** Puts one file back: the kept old file over it, or no file where there was none. */
async function restore(target, backup) {
  if (backup === null) return fs.promises.rm(target, { force: true });
  // A kept file that is gone was put back already. When the target was never
  // replaced, both names are links to the one old file and the rename does
  // nothing: the kept name goes as well.
  if (!fs.existsSync(backup)) return undefined;
  await fs.promises.rename(backup, target);
  return fs.promises.rm(backup, { force: true });
}

/**
 * A change of the project in dir, recorded in the file record, made while
 * the repository's HEAD is at head (null before the first commit).
 */
export function createJournal({ dir, record, head }) {
  // target -> the kept old file, or null when the target is new
  const kept = new Map();
  // log file -> its size before the change
  const logs = new Map();
  let handle = null;

  async function note(line) {
    if (!handle) {
      handle = await fs.promises.open(record, 'w', 0o600);
      await handle.writeFile(`${JSON.stringify({ head })}\n`);
    }
    await handle.writeFile(`${JSON.stringify(line)}\n`);
    await handle.datasync();
  }

  async function close() {
    await handle?.close().catch(() => {});
    handle = null;
  }

  /** Writes a file atomically, keeping the old one for undo. */
  async function put(target, text) {
    if (!kept.has(target)) {
      const backup = await keep(target);
      kept.set(target, backup);
      await note({ file: relativeTo(dir, target), kept: backup && relativeTo(dir, backup) });
    }
    await writeAtomic(target, text);
  }

  /** Appends to a log file, remembering where it ended. */
  async function append(file, text) {
    if (!logs.has(file)) {
      const size = await fs.promises.lstat(file).then((stat) => stat.size, () => 0);
      logs.set(file, size);
      await note({ log: relativeTo(dir, file), size });
    }
    await appendConfined(file, text);
  }

  /** Puts every file back as it was before the change; true when all went back and the record is gone. */
  async function undo() {
    let whole = true;
    for (const [target, backup] of [...kept].reverse()) await restore(target, backup).catch(() => { whole = false; });
    for (const [file, size] of logs) await fs.promises.truncate(file, size).catch(() => { whole = false; });
    await close();
    if (whole) await fs.promises.rm(record, { force: true }).catch(() => { whole = false; });
    return whole;
  }

  /** Drops the kept old files and the record once the change has landed. */
  async function done() {
    for (const backup of kept.values()) if (backup !== null) await fs.promises.rm(backup, { force: true }).catch(() => {});
    await close();
    await fs.promises.rm(record, { force: true });
  }

  return { put, append, undo, done };
}

/**
 * Finishes a change that a stop cut off, from its record: rolled back whole
 * while HEAD is still where the change began, else let stand. Returns
 * 'none' without a record, 'rolled back' or 'rolled forward'.
 */
export async function settle({ dir, record, head }) {
  const text = await readText(record);
  if (text === null) return 'none';
  // The last line may be cut off mid-way; its file was not touched yet.
  const lines = text.split('\n').flatMap((line) => {
    try {
      return [JSON.parse(line)];
    } catch {
      return [];
    }
  });
  const landed = lines.length > 0 && lines[0].head !== head;
  const at = (relative) => inside(dir, relative);
  const files = lines.filter((line) => typeof line.file === 'string');
  if (landed) {
    for (const line of files) if (line.kept) await fs.promises.rm(at(line.kept), { force: true });
  } else {
    for (const line of files.reverse()) await restore(at(line.file), line.kept ? at(line.kept) : null);
    for (const line of lines) if (typeof line.log === 'string') await fs.promises.truncate(at(line.log), line.size).catch((error) => {
      if (error.code !== 'ENOENT') throw error;
    });
  }
  await fs.promises.rm(record, { force: true });
  return landed ? 'rolled forward' : 'rolled back';
}
