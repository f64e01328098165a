// The machine's git, run without a shell, with prompts off.
import { execFile } from 'node:child_process';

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

/** Stages everything in the repository and commits it as the agent. */
export async function commitAll(cwd, agent, message) {
  await git(['add', '-A', '--', '.'], { cwd });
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
