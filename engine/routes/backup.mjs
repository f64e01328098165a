// Backup: each project's repository pushed to <remote_base>/<slug>, on
// request only. Private projects never leave the machine. Counts compare the
// project with the last push from this machine (the ref refs/quillanthorpe/pushed).
import { badRequest } from '../lib/http.mjs';
import { git } from '../lib/git.mjs';
import { readSetting } from '../lib/setup.mjs';
import { checkSlug } from '../lib/names.mjs';

const PUSHED_REF = 'refs/quillanthorpe/pushed';

async function count(dir, args) {
  const out = await git(args, { cwd: dir }).catch(() => '');
  return out.split('\n').filter(Boolean).length;
}

async function remoteBase(root) {
  const base = ((await readSetting(root, 'remote_base')) ?? '').trim().replace(/\/+$/, '');
  return base.startsWith('-') ? '' : base;
}

export default function register(router, ctx) {
  const { store } = ctx;

  async function item(slug, base, pushes) {
    const dir = store.projectDir(slug);
    const project = (await store.lookup(slug)).get('PROJECT');
    const isPrivate = ['true', 'yes'].includes(String(project?.fields.private ?? '').toLowerCase());
    const pushed = await git(['rev-parse', '--verify', '-q', PUSHED_REF], { cwd: dir }).then((out) => out.trim(), () => '');
    const range = pushed ? `${pushed}..HEAD` : 'HEAD';
    return {
      project: slug,
      allowed: !isPrivate && base !== '',
      reason: isPrivate ? 'This project is private: it stays on this PC.' : base === '' ? 'Set remote_base in config.toml first.' : '',
      commits_ahead: Number((await git(['rev-list', '--count', range], { cwd: dir }).catch(() => '0')).trim()) || 0,
      uncommitted: await count(dir, ['status', '--porcelain']),
      files_changed: pushed ? await count(dir, ['diff', '--name-only', pushed, 'HEAD']) : await count(dir, ['ls-files']),
      never_pushed: !pushed,
      last_push: pushes[slug] ?? '',
    };
  }

  router.add('GET', '/v1/backup/plan', async () => {
    const base = await remoteBase(ctx.root);
    const { pushes } = await ctx.state.read();
    const items = [];
    for (const slug of await store.slugs()) items.push(await item(slug, base, pushes));
    return { remote_base: base, items };
  });

  router.add('POST', '/v1/backup', async ({ body }) => {
    if (body.confirm !== true) throw badRequest('A push needs confirm true.');
    if (!Array.isArray(body.projects) || body.projects.some((slug) => typeof slug !== 'string')) throw badRequest('projects must be a list of slugs.');
    const base = await remoteBase(ctx.root);
    const { pushes } = await ctx.state.read();
    const pushed = [];
    const failed = [];
    for (const slug of [...new Set(body.projects)]) {
      try {
        checkSlug(slug);
        if (!(await store.exists(slug))) throw new Error('There is no such project.');
        const plan = await item(slug, base, pushes);
        if (!plan.allowed) throw new Error(plan.reason);
        const remote = `${base}/${slug}`;
        const dir = store.projectDir(slug);
        await git(['-c', 'protocol.ext.allow=never', 'push', '--quiet', '--', remote, 'HEAD:refs/heads/main'], { cwd: dir });
        await git(['update-ref', PUSHED_REF, 'HEAD'], { cwd: dir });
        const now = ctx.nowIso();
        await ctx.state.update((state) => { state.pushes[slug] = now; });
        pushed.push({ project: slug, remote });
      } catch (error) {
        failed.push({ project: slug, error: error.message.split('\n')[0] });
      }
    }
    return { pushed, failed };
  });
}
