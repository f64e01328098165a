// Health of the engine and its machine: the root check the interface shows
// as a missing drive, and the doctor's checks of this PC (the data folder and
// its free space, Node.js, Git, long paths, the settings, the token, each
// project's history and index, each connected AI client) with the fixes it
// can make.
import fs from 'node:fs';
import path from 'node:path';
import { execFile } from 'node:child_process';
import { git, initRepo, commitAll, clearLeftLock, lockState } from '../lib/git.mjs';
import { configPath, projectsDir, setupRoot, tokenPath } from '../lib/setup.mjs';
import { CLIENTS, connection, engineScript } from '../lib/clients.mjs';
import { ENGINE_AGENT } from '../lib/file-kinds.mjs';

/** Below this much free space the drive counts as full. */
export const LOW_SPACE_BYTES = 16 * 1024 * 1024;

async function rootCheck(ctx) {
  try {
    const stat = await fs.promises.stat(ctx.root);
    if (!stat.isDirectory()) return { name: 'root', ok: false, detail: `${ctx.root} is not a folder.` };
    await fs.promises.access(ctx.root, fs.constants.W_OK);
    return { name: 'root', ok: true, detail: ctx.root };
  } catch (error) {
    if (error.code === 'EACCES' || error.code === 'EPERM') return { name: 'root', ok: false, detail: `${ctx.root} cannot be written.` };
    return { name: 'root', ok: false, detail: ctx.driveMissingText() };
  }
}

const megabytes = (bytes) => `${Math.floor(bytes / (1024 * 1024)).toLocaleString('en-US')} MB`;

/** The free space of the drive that holds the root, or null when it cannot be read. */
async function spaceCheck(ctx) {
  let free;
  try {
    const stats = await fs.promises.statfs(ctx.root);
    free = stats.bavail * stats.bsize;
  } catch {
    return null;
  }
  const ok = free >= LOW_SPACE_BYTES;
  return {
    name: 'root free_space',
    ok,
    detail: ok ? `${megabytes(free)} free on the drive of the data folder.` : `Only ${megabytes(free)} free: the drive of the data folder is full, so nothing new can be saved.`,
    fix: 'Free some space on that drive.',
  };
}

function longPathsEnabled() {
  return new Promise((resolve) => {
    execFile('reg', ['query', 'HKLM\\SYSTEM\\CurrentControlSet\\Control\\FileSystem', '/v', 'LongPathsEnabled'], { windowsHide: true }, (error, stdout) => {
      resolve(!error && /LongPathsEnabled\s+REG_DWORD\s+0x0*1\b/i.test(stdout));
    });
  });
}

async function longPathsCheck() {
  const fix = 'Turn on "Enable Win32 long paths" in the Group Policy editor (or set LongPathsEnabled to 1), then restart.';
  if (process.platform !== 'win32') return { name: 'long paths', ok: true, detail: 'This system has no 260-character path limit.', fix };
  const ok = await longPathsEnabled();
  return { name: 'long paths', ok, detail: ok ? 'Long paths are turned on.' : 'Paths longer than 260 characters fail, which deep project folders can reach.', fix };
}

async function projectFolders(root) {
  try {
    return (await fs.promises.readdir(projectsDir(root), { withFileTypes: true }))
      .filter((entry) => entry.isDirectory() && /^[a-z0-9_]{1,64}$/.test(entry.name)).map((entry) => entry.name).sort();
  } catch {
    return [];
  }
}

async function historyCheck(dir, slug) {
  const name = `git ${slug}`;
  const ok = await git(['rev-parse', '--is-inside-work-tree'], { cwd: dir }).then((out) => out.trim() === 'true' && fs.existsSync(path.join(dir, '.git')), () => false);
  if (!ok) return { name, ok, detail: 'This project has no Git history.', fix: 'Let the engine start its history.' };
  if ((await lockState(dir)) === 'left') {
    return { name, ok: false, detail: 'A Git that stopped part-way left a lock on this history, so no change can be saved.', fix: 'Let the engine remove the stale lock.' };
  }
  return { name, ok, detail: 'History is kept.', fix: '' };
}

async function indexCheck(ctx, slug) {
  const ok = await ctx.store.indexIsCurrent(slug);
  return {
    name: `index ${slug}`,
    ok,
    detail: ok ? 'INDEX.md lists every file.' : 'INDEX.md does not match the files: some were changed outside Quillanthorpe.',
    fix: 'Let the engine build the index again.',
  };
}

function clientCheck(client, stored, env) {
  const state = connection(client, stored, env);
  const { label } = CLIENTS[client];
  const name = `client ${client}`;
  if (!state.script_exists) {
    return { name, ok: false, detail: `${label} is connected to a copy of Quillanthorpe that is no longer there.`, fix: 'Let the engine connect it to this copy.' };
  }
  if (!state.detected) {
    return { name, ok: false, detail: `${label} is connected but was not found on this PC.`, fix: `Install ${label} again, or disconnect it on the Connections page.` };
  }
  return { name, ok: true, detail: `${label} is connected${state.access === 'read' ? ' with read access only' : ''}.`, fix: '' };
}

async function doctorChecks(ctx) {
  const checks = [await rootCheck(ctx)];
  const space = await spaceCheck(ctx);
  if (space) checks.push(space);
  const major = Number(process.versions.node.split('.')[0]);
  checks.push({ name: 'node', ok: major >= 20, detail: `Node.js ${process.version}`, fix: 'Install Node.js 20 or newer.' });
  const gitVersion = await git(['--version']).then((out) => out.trim(), () => null);
  checks.push({ name: 'git', ok: gitVersion !== null, detail: gitVersion ?? 'Git was not found on the search path.', fix: 'Install Git and start the engine again.' });
  checks.push(await longPathsCheck());
  checks.push({ name: 'config', ok: fs.existsSync(configPath(ctx.root)), detail: configPath(ctx.root), fix: 'Let the engine write a new config.toml.' });
  checks.push({ name: 'projects folder', ok: fs.existsSync(projectsDir(ctx.root)), detail: projectsDir(ctx.root), fix: 'Let the engine make the folder.' });
  let tokenOk = false;
  try {
    tokenOk = process.platform === 'win32' || (fs.statSync(tokenPath(ctx.root)).mode & 0o077) === 0;
  } catch {
    tokenOk = false;
  }
  checks.push({ name: 'token file', ok: tokenOk, detail: tokenOk ? 'Readable by you only.' : 'The token file is missing or readable by others.', fix: 'Let the engine restrict the file to you.' });
  for (const slug of await projectFolders(ctx.root)) {
    const history = await historyCheck(path.join(projectsDir(ctx.root), slug), slug);
    checks.push(history);
    if (history.ok && (await ctx.store.exists(slug))) checks.push(await indexCheck(ctx, slug));
  }
  const { connections } = await ctx.state.read();
  for (const client of Object.keys(CLIENTS)) {
    if (connections[client]) checks.push(clientCheck(client, connections[client], ctx.env));
  }
  return checks;
}

/** Repairs what the failing checks name; returns the texts of what was fixed. */
async function repair(ctx, failing) {
  const fixed = [];
  if (failing.has('config') || failing.has('projects folder') || failing.has('token file')) {
    await setupRoot(ctx.root, ctx.heldToken?.() ?? null);
    for (const name of ['config', 'projects folder', 'token file']) if (failing.has(name)) fixed.push(`Repaired the ${name}`);
  }
  for (const name of failing) {
    const [kind, subject] = [name.slice(0, name.indexOf(' ')), name.slice(name.indexOf(' ') + 1)];
    if (kind === 'git' && /^[a-z0-9_]{1,64}$/.test(subject)) {
      const dir = path.join(projectsDir(ctx.root), subject);
      if ((await lockState(dir)) !== 'none') {
        if (await clearLeftLock(dir)) fixed.push(`Removed a stale Git lock from ${subject}`);
        continue;
      }
      await initRepo(dir);
      await commitAll(dir, ENGINE_AGENT, 'Start the history of this project');
      fixed.push(`Started the history of ${subject}`);
    } else if (kind === 'index' && (await ctx.store.exists(subject))) {
      await ctx.store.refresh(subject);
      fixed.push(`Rebuilt the index of ${subject}`);
    } else if (kind === 'client' && Object.hasOwn(CLIENTS, subject)) {
      const moved = await ctx.state.update((state) => {
        const stored = state.connections[subject];
        if (!stored || connection(subject, stored, ctx.env).script_exists) return false;
        stored.script = engineScript;
        return true;
      });
      if (moved) fixed.push(`Connected ${CLIENTS[subject].label} to this copy of Quillanthorpe`);
    }
  }
  return fixed;
}

export default function register(router, ctx) {
  router.add('GET', '/v1/health', async () => {
    const checks = [await rootCheck(ctx)];
    const space = checks[0].ok ? await spaceCheck(ctx) : null;
    if (space) checks.push(space);
    return { ok: checks.every((check) => check.ok), checks };
  }, { needsRoot: false });

  router.add('GET', '/v1/doctor', async () => {
    const checks = await doctorChecks(ctx);
    return { ok: checks.every((check) => check.ok), checks };
  }, { needsRoot: false });

  router.add('POST', '/v1/doctor/fix', async () => {
    const before = await doctorChecks(ctx);
    const failing = new Set(before.filter((check) => !check.ok).map((check) => check.name));
    const fixed = fs.existsSync(ctx.root) ? await repair(ctx, failing) : [];
    const checks = await doctorChecks(ctx);
    return { ok: checks.every((check) => check.ok), checks, fixed };
  }, { needsRoot: false });
}
