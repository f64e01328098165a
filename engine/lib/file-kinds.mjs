// The kinds of project files: their types, the task statuses and what each
// move is called in the timeline, and the files the engine writes itself.

export const FILE_TYPES = ['task', 'decision', 'note', 'segment', 'asset', 'plan', 'project'];
export const TASK_STATUSES = ['planned', 'active', 'blocked', 'done'];
/** The files the engine writes itself, by id. */
export const ENGINE_FILES = { STATUS: 'STATUS.md', INDEX: 'INDEX.md', TIMELINE: 'TIMELINE.md' };
export const ENGINE_PATHS = new Set(Object.values(ENGINE_FILES));
/** The author of the engine's own commits. */
export const ENGINE_AGENT = 'quillanthorpe';

export const isEngineFile = (id) => Object.hasOwn(ENGINE_FILES, id);

/** The timeline kind of a task that reaches a status; other statuses are plain edits. */
export const TASK_EVENTS = { active: 'started', blocked: 'blocked', done: 'done' };

/**
 * The timeline kind of a saved file, from its type and status before (null
 * for a new file) and after: a decision that comes into force, a decision
 * replaced, a task that moves, else an edit.
 */
export function saveEvent(before, after) {
  if (before && before.type === after.type && before.status === after.status) return 'edit';
  if (after.type === 'decision' && after.status === 'active') return 'decision';
  if (after.type === 'decision' && after.status === 'superseded') return 'superseded';
  if (after.type === 'task') return TASK_EVENTS[after.status] ?? 'edit';
  return 'edit';
}
