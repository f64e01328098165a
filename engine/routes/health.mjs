// Health of the engine and its machine: the root check the interface shows
// as a missing drive, and the doctor's checks with the fixes it can make.
import fs from 'node:fs';
import path from 'node:path';
import { git, initRepo, commitAll } from '../lib/git.mjs';
import { configPath, projectsDir, setupRoot, tokenPath } from '../lib/setup.mjs';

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

async function projectFolders(root) {
  try {
    return (await fs.promises.readdir(projectsDir(root), { withFileTypes: true }))
      .filter((entry) => entry.isDirectory() && /^[a-z0-9_]{1,64}$/.test(entry.name)).map((entry) => entry.name).sort();
  } catch {
    return [];
  }
}

async function doctorChecks(ctx) {
  const checks = [await rootCheck(ctx)];
  const major = Number(process.versions.node.split('.')[0]);
  checks.push({ name: 'node', ok: major >= 20, detail: `Node.js ${process.version}`, fix: 'Install Node.js 20 or newer.' });
  const gitVersion = await git(['--version']).then((out) => out.trim(), () => null);
  checks.push({ name: 'git', ok: gitVersion !== null, detail: gitVersion ?? 'Git was not found on the search path.', fix: 'Install Git and start the engine again.' });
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
    const dir = path.join(projectsDir(ctx.root), slug);
    const ok = await git(['rev-parse', '--is-inside-work-tree'], { cwd: dir }).then((out) => out.trim() === 'true' && fs.existsSync(path.join(dir, '.git')), () => false);
    checks.push({ name: `git ${slug}`, ok, detail: ok ? 'History is kept.' : 'This project has no Git history.', fix: 'Let the engine start its history.' });
  }
  return checks;
}

export default function register(router, ctx) {
  router.add('GET', '/v1/health', async () => {
    const checks = [await rootCheck(ctx)];
    return { ok: checks.every((check) => check.ok), checks };
  }, { needsRoot: false });

  router.add('GET', '/v1/doctor', async () => {
    const checks = await doctorChecks(ctx);
    return { ok: checks.every((check) => check.ok), checks };
  }, { needsRoot: false });

  router.add('POST', '/v1/doctor/fix', async () => {
    const fixed = [];
    const before = await doctorChecks(ctx);
    const failing = new Set(before.filter((check) => !check.ok).map((check) => check.name));
    if (fs.existsSync(ctx.root)) {
      if (failing.has('config') || failing.has('projects folder') || failing.has('token file')) {
        await setupRoot(ctx.root);
        for (const name of ['config', 'projects folder', 'token file']) if (failing.has(name)) fixed.push(`Repaired the ${name}`);
      }
      for (const name of failing) {
        if (!name.startsWith('git ')) continue;
        const dir = path.join(projectsDir(ctx.root), name.slice(4));
        await initRepo(dir);
        await commitAll(dir, 'quillanthorpe', 'Start the history of this project');
        fixed.push(`Started the history of ${name.slice(4)}`);
      }
    }
    const checks = await doctorChecks(ctx);
    return { ok: checks.every((check) => check.ok), checks, fixed };
  }, { needsRoot: false });
}
