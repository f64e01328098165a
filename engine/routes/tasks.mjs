// Task moves: a status change against the task's version, start and finish.
// Finishing a task ticks its item in the plan.
import { HttpError, badRequest } from '../lib/http.mjs';
import { TASK_EVENTS, TASK_STATUSES } from '../lib/file-kinds.mjs';
import { parseFrontMatter, serializeFrontMatter } from '../lib/frontmatter.mjs';

// The verbs of the commit messages.
const VERBS = { active: 'started', blocked: 'blocked', done: 'finished', planned: 'edited' };
const text = (value, name, max = 4000) => {
  if (value === undefined || value === null) return '';
  if (typeof value !== 'string' || value.length > max) throw badRequest(`${name} must be a text.`);
  return value.trim();
};

/** Ticks "- [ ] <item>" in PLAN.md with the change's tools; true when a line changed. */
async function tickPlan(item, { put, readText }, now) {
  const current = await readText('PLAN.md');
  if (current === null || !item) return false;
  const lines = current.split('\n');
  const at = lines.findIndex((line) => /^\s*[-*]\s+\[ \]\s+/.test(line) && line.replace(/^\s*[-*]\s+\[ \]\s+/, '').trim() === item);
  if (at < 0) return false;
  lines[at] = lines[at].replace('[ ]', '[x]');
  const parsed = parseFrontMatter(lines.join('\n'));
  await put('PLAN.md', parsed.hasFrontMatter ? serializeFrontMatter({ ...parsed.fields, updated: now }, parsed.body) : lines.join('\n'));
  return true;
}

export default function register(router, ctx) {
  const { store } = ctx;

  function move(slug, id, actor, { status, baseVersion, reason, how, why }) {
    return store.updateFile(slug, id, actor.agent, async (file, tools) => {
      if (file.type !== 'task') throw new HttpError(404, 'not_found', `${id} is not a task.`);
      if (baseVersion !== undefined && baseVersion !== file.version) {
        throw new HttpError(409, 'conflict', 'Another agent changed this task first.', { current_text: file.text, current_version: file.version });
      }
      const fields = { ...file.fields, status };
      if (status === 'blocked') fields.blocked_reason = reason;
      else delete fields.blocked_reason;
      let body = file.body;
      const entries = [];
      const verb = VERBS[status];
      const entry = { id: file.id, event: TASK_EVENTS[status] ?? 'edit', text: file.title };
      if (status === 'blocked') entry.why = reason;
      if (status === 'done') {
        if (how) entry.how = how;
        if (why) entry.why = why;
        body = `${body.replace(/\s*$/, '')}\n\n## How it was done\n\n${how || 'Not recorded.'}\n\n## Why this way\n\n${why || 'Not recorded.'}\n`;
      }
      entries.push(entry);
      if (status === 'done' && (await tickPlan(file.fields.plan_item, tools, ctx.nowIso()))) {
        entries.push({ id: 'PLAN', event: 'checked', text: file.fields.plan_item });
      }
      return { fields, body, message: `${actor.agent} ${verb} ${file.id}`, entries };
    });
  }

  async function answer(params, actor, change) {
    await ctx.access.requireWrite(actor);
    const saved = await move(params.slug, params.id, actor, change);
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
