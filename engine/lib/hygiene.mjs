// Project hygiene: what makes a project's record less trustworthy, found
// from its files. Conflict notes are notes whose `conflict_of` names the
// two decisions.
import { asList } from './frontmatter.mjs';
import { isEngineFile, FILE_TYPES } from './file-kinds.mjs';
import { planPhases } from './plan.mjs';
import { staleBecause } from './answers.mjs';

const OVERSIZE_WARN = 2000;
const OVERSIZE_ERROR = 4000;

const pairKey = (a, b) => [a, b].sort().join(', ');

export function contradictions(files) {
  const decisions = files.filter((file) => file.type === 'decision' && file.status === 'active');
  const notes = new Map();
  for (const file of files) {
    if (file.type === 'note' && file.fields.conflict_of) notes.set(pairKey(...asList(file.fields.conflict_of)), file);
  }
  const found = [];
  for (let i = 0; i < decisions.length; i += 1) {
    for (let j = i + 1; j < decisions.length; j += 1) {
      const a = decisions[i];
      const b = decisions[j];
      const shared = asList(a.fields.tags).find((tag) => asList(b.fields.tags).includes(tag));
      if (!shared) continue;
      const note = notes.get(pairKey(a.id, b.id));
      found.push({ a: a.id, b: b.id, tag: shared, open: Boolean(note && note.status !== 'archived'), note: note?.id ?? null });
    }
  }
  return found;
}

export function supersededNotArchived(files) {
  const replaced = new Set();
  for (const file of files) {
    if (file.type !== 'decision') continue;
    for (const old of asList(file.fields.supersedes)) replaced.add(old);
    if (file.fields.superseded_by) replaced.add(file.id);
  }
  return files.filter((file) => file.type === 'decision' && replaced.has(file.id) && !['archived', 'superseded'].includes(file.status)).map((file) => file.id);
}

/** The report from a project's files and the body of its plan (empty without one). */
export function hygieneReport(files, planBody) {
  const live = files.filter((file) => !isEngineFile(file.id));
  const byId = new Map(live.filter((file) => !file.duplicate).map((file) => [file.id, file]));
  const ticked = new Set(planPhases(planBody).flatMap((phase) => phase.items.filter((item) => item.done).map((item) => item.text)));
  const invalid = [];
  for (const file of live) {
    if (file.error) invalid.push({ file: file.path, message: file.error });
    else if (file.duplicate) invalid.push({ file: file.path, message: `The id ${file.id} is used by another file too.` });
    else if (!FILE_TYPES.includes(file.type)) invalid.push({ file: file.path, message: `Unknown file type ${file.type}.` });
  }
  return {
    stale: [...byId.values()].map((file) => [file, staleBecause(file, byId)]).filter(([, other]) => other)
      .map(([file, other]) => ({ id: file.id, reason: `${other.id} changed after this file was last updated.` })),
    contradictions: contradictions([...byId.values()]),
    oversize: [...byId.values()].filter((file) => file.tokens > OVERSIZE_WARN)
      .map((file) => ({ id: file.id, tokens: file.tokens, severity: file.tokens > OVERSIZE_ERROR ? 'error' : 'warning' })),
    superseded_not_archived: supersededNotArchived([...byId.values()]),
    invalid,
    blocked_but_done: [...byId.values()].filter((file) => file.type === 'task' && file.status === 'blocked' && ticked.has(file.fields.plan_item))
      .map((file) => ({ id: file.id, plan_item: file.fields.plan_item })),
  };
}
