// Whether a living process holds a Git repository's lock, read from /proc
// where the system has one. A Git program keeps its lock for as long as it
// runs (while it waits for the commit message's editor too, with the file
// closed by then), so the holders are the Git programs working in the
// repository's folder and any program that has the lock file open. Only the
// user's own processes can be read, and only they can hold the user's files.
import fs from 'node:fs';
import path from 'node:path';

const within = (file, folder) => file === folder || file.startsWith(folder + path.sep);

async function holds(pid, lock, folder) {
  const base = `/proc/${pid}`;
  const name = await fs.promises.readFile(`${base}/comm`, 'utf8').catch(() => '');
  if (/^git/.test(name)) {
    const cwd = await fs.promises.readlink(`${base}/cwd`).catch(() => '');
    if (within(cwd, folder)) return true;
  }
  const fds = await fs.promises.readdir(`${base}/fd`).catch(() => []);
  const open = await Promise.all(fds.map((fd) => fs.promises.readlink(`${base}/fd/${fd}`).catch(() => '')));
  return open.includes(lock);
}

/**
 * True when a living process holds the lock file of the repository in
 * folder, false when none does, null when this system cannot tell.
 */
export async function lockHeld(lock, folder) {
  let pids;
  try {
    pids = (await fs.promises.readdir('/proc')).filter((name) => /^\d+$/.test(name));
  } catch {
    return null;
  }
  if (!pids.includes(String(process.pid))) return null;
  const realFolder = await fs.promises.realpath(folder);
  const realLock = path.join(await fs.promises.realpath(path.dirname(lock)), path.basename(lock));
  const found = await Promise.all(pids.map((pid) => holds(pid, realLock, realFolder)));
  return found.includes(true);
}
