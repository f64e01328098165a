// Projects: the list with plan progress, and a new project from a title,
// a goal and a plan.
import { Reply } from '../lib/http.mjs';

export default function register(router, ctx) {
  const { store } = ctx;

  router.add('GET', '/v1/projects', async () => {
    return { projects: await Promise.all((await store.slugs()).map((slug) => store.summary(slug))) };
  });

  router.add('POST', '/v1/projects', async ({ body, actor }) => {
    await ctx.access.requireWrite(actor);
    const created = await store.createProject(body, actor.agent);
    await ctx.record({ tool: 'init_project', project: created.slug, file_id: 'PROJECT', agent: actor.agent, action: 'write' });
    return new Reply(201, created);
  });
}
