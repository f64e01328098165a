// The markdown of the files the engine keeps itself: STATUS (where the work
// stands), INDEX (every file) and TIMELINE (who did what, newest first).

const cell = (text) => String(text ?? '').replace(/\|/g, '\\|').replace(/[\r\n]+/g, ' ');

export function renderStatus(project, files) {
  const tasks = files.filter((file) => file.type === 'task');
  const count = (status) => tasks.filter((task) => task.status === status).length;
  const lines = [`# Status of ${project?.title ?? 'this project'}`, ''];
  lines.push(`Tasks: ${count('active')} active, ${count('blocked')} blocked, ${count('planned')} planned, ${count('done')} done.`, '');
  const active = tasks.filter((task) => task.status === 'active');
  const blocked = tasks.filter((task) => task.status === 'blocked');
  const decisions = files.filter((file) => file.type === 'decision' && file.status === 'active');
  lines.push('## Active', '', ...(active.length ? active.map((t) => `- ${t.id} ${t.title}`) : ['Nothing is in progress.']), '');
  lines.push('## Blocked', '', ...(blocked.length ? blocked.map((t) => `- ${t.id} ${t.title}: ${t.fields.blocked_reason ?? 'no reason given'}`) : ['Nothing is blocked.']), '');
  lines.push('## Decisions in force', '', ...(decisions.length ? decisions.map((d) => `- ${d.id} ${d.title}`) : ['No decisions yet.']), '');
  return lines.join('\n');
}

export function renderIndex(files) {
  const lines = ['# Index', '', '| id | type | status | title | tokens |', '|---|---|---|---|---|'];
  for (const file of files) lines.push(`| ${cell(file.id)} | ${cell(file.type)} | ${cell(file.status)} | ${cell(file.title)} | ${file.tokens} |`);
  return `${lines.join('\n')}\n`;
}

// TIMELINE.md shows the latest entries; the whole log stays in .engine/timeline.jsonl.
export const TIMELINE_LINES = 500;

/** TIMELINE.md from the latest entries, oldest first. */
export function renderTimeline(entries) {
  const lines = ['# Timeline', ''];
  for (const entry of entries.slice(-TIMELINE_LINES).reverse()) {
    let line = `- ${entry.ts} ${entry.agent} ${entry.event} ${entry.id}: ${entry.text ?? ''}`;
    if (entry.how) line += ` (how: ${entry.how})`;
    if (entry.why) line += ` (why: ${entry.why})`;
    lines.push(line.replace(/[\r\n]+/g, ' '));
  }
  if (entries.length === 0) lines.push('Nothing has happened yet.');
  return `${lines.join('\n')}\n`;
}
