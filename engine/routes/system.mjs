// Health of the engine and its machine: the root check the interface shows
// as a missing drive, and the doctor's checks with the fixes it can make.
import fs from 'node:fs';

async function rootCheck(ctx) {
  try {
    const stat = await fs.promises.stat(ctx.root);
    if (!stat.isDirectory()) return { name: 'root', ok: false, detail: `${ctx.root} is not a folder.` };
    return { name: 'root', ok: true, detail: ctx.root };
  } catch {
    return { name: 'root', ok: false, detail: ctx.driveMissingText() };
  }
}

export default function register(router, ctx) {
  router.add('GET', '/v1/health', async () => {
    const checks = [await rootCheck(ctx)];
    return { ok: checks.every((check) => check.ok), checks };
  }, { needsRoot: false });
}
