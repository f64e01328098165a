// Task moves: a status change against the task's version, start and finish.
import { badRequest } from '../lib/http.mjs';
import { TASK_STATUSES } from '../lib/file-kinds.mjs';

/** A text of the request body, trimmed; a missing one is empty. */
const text = (value, name, max = 4000) => {
  if (value === undefined || value === null) return '';
  if (typeof value !== 'string' || value.length > max) throw badRequest(`${name} must be a text.`);
  return value.trim();
};

export default function register(router, ctx) {
  const { store } = ctx;

  async function answer(params, actor, change) {
    await ctx.access.requireWrite(actor);
    const saved = await store.moveTask(params.slug, params.id, actor.agent, change);
    await ctx.record({ tool: `task_${change.status}`, project: params.slug, file_id: saved.id, agent: actor.agent, action: 'write' });
    return saved;
  }

  router.add('PATCH', '/v1/projects/:slug/tasks/:id', async ({ params, body, actor }) => {
    if (!TASK_STATUSES.includes(body.status)) throw badRequest(`status is one of ${TASK_STATUSES.join(', ')}.`);
    const reason = text(body.reason, 'reason', 1000);
    if (body.status === 'blocked' && !reason) throw badRequest('A blocked task needs a reason.');
    const how = text(body.how_built, 'how_built');
    const why = text(body.why, 'why');
    return answer(params, actor, { status: body.status, baseVersion: typeof body.base_version === 'string' ? body.base_version : '', reason, how, why });
  });

  router.add('POST', '/v1/projects/:slug/tasks/:id/start', async ({ params, actor }) => answer(params, actor, { status: 'active' }));

  router.add('POST', '/v1/projects/:slug/tasks/:id/finish', async ({ params, body, actor }) => {
    const how = text(body.how_built, 'how_built');
    const why = text(body.why, 'why');
    if (!how) throw badRequest('Say how the task was done (how_built).');
    return answer(params, actor, { status: 'done', how, why });
  });
}
