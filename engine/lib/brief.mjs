// The brief: what an AI reads first about a project. The plan, the open tasks
// and the decisions in force come first; then the summaries of the other
// files while they fit the token budget: the current ones most recently
// updated first, then finished tasks, then what was archived or replaced.
// Once every file is summarised, the room left takes whole files, the most
// telling first, so a bigger budget keeps adding until the whole project is
// in. Tokens are estimated as one per four characters, the same estimate as
// every file's size.
import { isEngineFile } from './file-kinds.mjs';
import { estimateTokens } from './project-file.mjs';
import { planPhases } from './plan.mjs';
import { staleBecause } from './answers.mjs';
import { contradictions } from './hygiene.mjs';

const line = (text) => String(text ?? '').replace(/[\r\n]+/g, ' ').trim();

const OPEN_TASK = new Set(['active', 'blocked', 'planned']);
const REPLACED = new Set(['archived', 'superseded']);

/** How telling a file is, most first: decisions in force, work under way, the rest, plans not begun, work done, what was replaced. */
function standing(file) {
  if (REPLACED.has(file.status)) return 5;
  if (file.type === 'decision' && file.status === 'active') return 0;
  if (file.type !== 'task') return 2;
  return { active: 1, blocked: 1, planned: 3 }[file.status] ?? 4;
}

const byStanding = (a, b) => standing(a) - standing(b) || (Date.parse(b.updated) || 0) - (Date.parse(a.updated) || 0);

/** `(type)`, or `(type, status)` for a file that is not simply in force. */
const kind = (file) => (file.status === 'active' ? `(${file.type})` : `(${file.type}, ${file.status})`);

/**
 * The brief of a project from its files at a budget in tokens; bodyOf(file)
 * gives a file's markdown body, read only for the files the brief takes in.
 */
export async function buildBrief(slug, files, budget, bodyOf) {
  const started = process.hrtime.bigint();
  const live = files.filter((file) => !file.duplicate && !isEngineFile(file.id));
  const byId = new Map(live.map((file) => [file.id, file]));
  const project = byId.get('PROJECT');
  const plan = byId.get('PLAN');
  const included = new Set();
  const parts = [];
  parts.push(`# Brief: ${line(project?.title ?? slug)}`, '');
  if (project?.summary) parts.push(`Goal: ${line(project.summary)}`, '');
  included.add('PROJECT');

  if (plan) {
    included.add('PLAN');
    parts.push(`## Plan (${plan.checklist.done} of ${plan.checklist.total} done)`, '');
    for (const phase of planPhases(await bodyOf(plan))) {
      const done = phase.items.filter((item) => item.done).length;
      const next = phase.items.find((item) => !item.done);
      parts.push(`- ${line(phase.name)}: ${done}/${phase.items.length}${next ? `, next: ${line(next.text)}` : ', done'}`);
    }
    parts.push('');
  }

  const tasks = live.filter((file) => file.type === 'task' && OPEN_TASK.has(file.status));
  const order = { active: 0, blocked: 1, planned: 2 };
  tasks.sort((a, b) => order[a.status] - order[b.status]);
  parts.push('## Open tasks', '');
  if (!tasks.length) parts.push('No open tasks.');
  // Active and blocked tasks always go in; planned ones while they fit in half the budget.
  let left = 0;
  for (const task of tasks) {
    if (task.status === 'planned' && estimateTokens(parts.join('\n')) > budget / 2) {
      left += 1;
      continue;
    }
    included.add(task.id);
    const why = task.status === 'blocked' ? ` (blocked: ${line(task.fields.blocked_reason ?? 'no reason given')})` : '';
    parts.push(`- [${task.status}] ${task.id} ${line(task.title)}${why}`);
  }
  if (left) parts.push(`- and ${left} more planned tasks`);
  parts.push('');

  const decisions = live.filter((file) => file.type === 'decision' && file.status === 'active');
  parts.push('## Decisions in force', '');
  if (!decisions.length) parts.push('No decisions recorded.');
  for (const decision of decisions) {
    included.add(decision.id);
    parts.push(`- ${decision.id} ${line(decision.title)}${decision.summary ? `: ${line(decision.summary)}` : ''}`);
  }
  parts.push('');

  let text = `${parts.join('\n')}\n`;
  const footer = '\nRead a whole file with its id when you need more than its summary.\n';
  const fits = (more) => estimateTokens(`${text}${more}${footer}`) <= budget;

  const rest = live.filter((file) => !included.has(file.id) && !(file.type === 'task' && OPEN_TASK.has(file.status))).sort(byStanding);
  let heading = '## Files\n\n';
  for (const file of rest) {
    const entry = `- ${file.id} ${kind(file)} ${line(file.title)}${file.summary ? `: ${line(file.summary)}` : ''}\n`;
    if (!fits(heading + entry)) break;
    text += heading + entry;
    heading = '';
    included.add(file.id);
  }

  if (included.size === live.length) {
    heading = '\n## Whole files\n\n';
    for (const file of live.filter((other) => other !== project && other !== plan).sort(byStanding)) {
      const body = (await bodyOf(file)).trim();
      if (!body) continue;
      const entry = `### ${file.id} ${line(file.title)}\n\n${body}\n\n`;
      if (!fits(heading + entry)) break;
      text += heading + entry;
      heading = '';
    }
  }
  text += footer;

  const tokensUsed = estimateTokens(text);
  const tokensFullRead = live.reduce((sum, file) => sum + file.tokens, 0);
  const saved = tokensFullRead > 0 ? Math.max(0, ((tokensFullRead - tokensUsed) / tokensFullRead) * 100) : 0;
  return {
    text,
    ms: Math.round(Number(process.hrtime.bigint() - started) / 1e5) / 10,
    tokens_used: tokensUsed,
    tokens_full_read: tokensFullRead,
    saved_pct: Math.round(saved * 10) / 10,
    files_included: included.size,
    files_total: live.length,
    stale: live.filter((file) => staleBecause(file, byId)).length,
    conflicts: contradictions(live).filter((pair) => !pair.open).length,
  };
}
