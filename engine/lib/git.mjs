// The machine's git, run without a shell, with prompts off.
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { readText } from './files.mjs';
import { lockHeld } from './lock-holders.mjs';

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

const lockPath = (cwd) => path.join(cwd, '.git', 'index.lock');

/**
 * The repository's index lock: 'none'; 'held' by a living process (or on a
 * system that cannot tell who holds it); or 'left' by a Git that is gone.
 */
export async function lockState(cwd) {
  if (!fs.existsSync(lockPath(cwd))) return 'none';
  const held = await lockHeld(lockPath(cwd), cwd).catch(() => null);
  if (!fs.existsSync(lockPath(cwd))) return 'none';
  return held === false ? 'left' : 'held';
}

/** Removes an index lock that no living process holds. True when a lock was removed. */
export async function clearLeftLock(cwd) {
  const file = lockPath(cwd);
  const before = await fs.promises.stat(file).catch(() => null);
  if (!before || (await lockState(cwd)) !== 'left') return false;
  // A Git that started meanwhile made a lock of its own: that one stays.
  const now = await fs.promises.stat(file).catch(() => null);
  if (!now || now.ino !== before.ino || now.mtimeMs !== before.mtimeMs) return false;
  await fs.promises.rm(file, { force: true });
  return true;
}

/** The commit the repository's HEAD names, or null before the first commit. */
export async function headCommit(cwd) {
  const gitDir = path.join(cwd, '.git');
  const head = (await readText(path.join(gitDir, 'HEAD')))?.trim();
  if (!head) return null;
  if (!head.startsWith('ref: ')) return head;
  const ref = head.slice('ref: '.length);
  const loose = (await readText(path.join(gitDir, ref)))?.trim();
  if (loose) return loose;
  const packed = (await readText(path.join(gitDir, 'packed-refs'))) ?? '';
  return packed.split('\n').find((line) => line.endsWith(` ${ref}`))?.split(' ')[0] ?? null;
}

/** True for a Git failure caused by another Git holding the repository's lock. */
export const isLockError = (error) => /index\.lock/.test(String(error?.message ?? ''));
