// The markdown of the files the engine keeps itself: STATUS (where the work
// stands), INDEX (every file) and TIMELINE (who did what, newest first).
import { serializeFrontMatter } from './frontmatter.mjs';
import { ENGINE_AGENT, ENGINE_FILES, isEngineFile } from './file-kinds.mjs';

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

/**
 * Writes STATUS, INDEX and TIMELINE with write(relative, text), from the
 * project's files as they are after a change and the latest timeline
 * entries, oldest first.
 */
export async function writeDerived({ slug, now, write, files, recent }) {
  const all = files.filter((file) => !isEngineFile(file.id));
  const project = all.find((file) => file.id === 'PROJECT');
  const derived = {
    STATUS: ['Status', renderStatus(project, all)],
    INDEX: ['Index', renderIndex(all)],
    TIMELINE: ['Timeline', renderTimeline(recent)],
  };
  for (const [id, [title, body]] of Object.entries(derived)) {
    const fields = { id, type: 'note', status: 'active', title, summary: `${title} of ${project?.title ?? slug}, kept by the engine after every change.`, updated: now, author: ENGINE_AGENT };
    await write(ENGINE_FILES[id], serializeFrontMatter(fields, body));
  }
}
