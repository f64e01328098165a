// The brief: what an AI reads first about a project. The plan, the open tasks
// and the decisions in force come first; then file summaries, most recently
// updated first, while they fit the token budget. Tokens are estimated as
// one per four characters, the same estimate as every file's size.
import { isEngineFile } from './store.mjs';
import { estimateTokens } from './project-file.mjs';
import { planPhases } from './plan.mjs';
import { staleBecause } from './records.mjs';
import { contradictions } from './hygiene.mjs';

const line = (text) => String(text ?? '').replace(/[\r\n]+/g, ' ').trim();

export function buildBrief(slug, files, budget) {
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
    for (const phase of planPhases(plan.body)) {
      const done = phase.items.filter((item) => item.done).length;
      const next = phase.items.find((item) => !item.done);
      parts.push(`- ${line(phase.name)}: ${done}/${phase.items.length}${next ? `, next: ${line(next.text)}` : ', done'}`);
    }
    parts.push('');
  }

  const tasks = live.filter((file) => file.type === 'task' && ['active', 'blocked', 'planned'].includes(file.status));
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

  const rest = live
    .filter((file) => !included.has(file.id) && !['archived', 'superseded'].includes(file.status) && file.type !== 'task')
    .sort((a, b) => (Date.parse(b.updated) || 0) - (Date.parse(a.updated) || 0));
  const footer = ['', 'Read a whole file with its id when you need more than its summary.'];
  let text = `${parts.join('\n')}\n`;
  let summaries = '';
  for (const file of rest) {
    const entry = `- ${file.id} (${file.type}) ${line(file.title)}${file.summary ? `: ${line(file.summary)}` : ''}\n`;
    const heading = summaries ? '' : '## Files\n\n';
    if (estimateTokens(text + heading + summaries + entry + footer.join('\n')) > budget) break;
    summaries += heading + entry;
    included.add(file.id);
  }
  text = `${text}${summaries}${footer.join('\n')}\n`;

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
