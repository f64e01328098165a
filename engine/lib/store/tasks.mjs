// Task moves: a status change, checked against the task's version when one
// is given; a blocked task keeps its reason; finishing a task records how
// and why it was done, and ticks its item in the plan in the same change.
import { HttpError } from '../http.mjs';
import { TASK_EVENTS } from '../file-kinds.mjs';
import { parseFrontMatter, serializeFrontMatter } from '../frontmatter.mjs';

// The verbs of the commit messages.
const VERBS = { active: 'started', blocked: 'blocked', done: 'finished', planned: 'edited' };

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

export function createTasks({ ctx, files }) {
  /** Moves a task to a status: {status, baseVersion, reason, how, why}. */
  function moveTask(slug, id, agent, { status, baseVersion, reason, how, why }) {
    return files.updateFile(slug, id, agent, async (file, tools) => {
      if (file.type !== 'task') throw new HttpError(404, 'not_found', `${id} is not a task.`);
      if (baseVersion !== undefined && baseVersion !== file.version) {
        throw new HttpError(409, 'conflict', 'Another agent changed this task first.', { current_text: file.text, current_version: file.version });
      }
      const fields = { ...file.fields, status };
      if (status === 'blocked') fields.blocked_reason = reason;
      else delete fields.blocked_reason;
      let body = file.body;
      const entries = [];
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
      return { fields, body, message: `${agent} ${VERBS[status]} ${file.id}`, entries };
    });
  }

  return { moveTask };
}
