// The machine's git, run without a shell, with prompts off.
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

export function git(args, { cwd, env = {} } = {}) {
  return new Promise((resolve, reject) => {
    execFile('git', args, {
      cwd,
      env: { ...process.env, GIT_TERMINAL_PROMPT: '0', GIT_CONFIG_NOSYSTEM: '1', ...env },
      maxBuffer: 16 * 1024 * 1024,
    }, (error, stdout, stderr) => {
      if (error) {
        error.stderr = stderr;
        error.message = (stderr || error.message).trim();
        reject(error);
      } else {
        resolve(stdout);
      }
    });
  });
}

const agentEmail = (agent) => `${agent}@agents.quillanthorpe.invalid`;

// Temporary files of writes under way never enter the history.
const NO_TEMP_FILES = ':(exclude,glob)**/.*.tmp';

/** Stages everything in the repository but temporary files and commits it as the agent. */
export async function commitAll(cwd, agent, message) {
  await git(['add', '-A', '--', '.', NO_TEMP_FILES], { cwd });
  const staged = await git(['diff', '--cached', '--name-only'], { cwd });
  if (staged.trim() === '') return false;
  const email = agentEmail(agent);
  await git(['-c', 'commit.gpgsign=false', 'commit', '-q', '--no-verify', '-m', message], {
    cwd,
    env: { GIT_AUTHOR_NAME: agent, GIT_AUTHOR_EMAIL: email, GIT_COMMITTER_NAME: 'Quillanthorpe engine', GIT_COMMITTER_EMAIL: 'engine@quillanthorpe.invalid' },
  });
  return true;
}

export async function initRepo(cwd) {
  await git(['init', '-q', '-b', 'main'], { cwd });
}

/** A Git lock that a live Git holds for no longer than this. */
export const STALE_LOCK_MS = 5000;

const lockPath = (cwd) => path.join(cwd, '.git', 'index.lock');

/** The age in ms of the repository's index lock, or null when there is none. */
export async function lockAge(cwd) {
  const stat = await fs.promises.stat(lockPath(cwd)).catch(() => null);
  return stat ? Date.now() - stat.mtimeMs : null;
}

/**
 * Removes an index lock that a Git which is gone left behind: one older than
 * STALE_LOCK_MS. With wait, a younger lock is looked at again once it is that
 * old. True when a lock was removed.
 */
export async function clearStaleLock(cwd, { wait = false } = {}) {
  const file = lockPath(cwd);
  const first = await fs.promises.stat(file).catch(() => null);
  if (!first) return false;
  const age = Date.now() - first.mtimeMs;
  if (age < STALE_LOCK_MS) {
    if (!wait) return false;
    await new Promise((resolve) => setTimeout(resolve, STALE_LOCK_MS - age));
    const again = await fs.promises.stat(file).catch(() => null);
    if (!again || again.ino !== first.ino || again.mtimeMs !== first.mtimeMs) return false;
  }
  await fs.promises.rm(file, { force: true });
  return true;
}

/** True for a Git failure caused by another Git holding the repository's lock. */
export const isLockError = (error) => /index\.lock/.test(String(error?.message ?? ''));
