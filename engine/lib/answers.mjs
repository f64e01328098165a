// The answer records of the API, built from stored files.
import { isEngineFile } from './file-kinds.mjs';

const newest = (a, b) => (Date.parse(a) || 0) >= (Date.parse(b) || 0) ? a : b;

function planProgress(files) {
  const plan = files.find((file) => file.id === 'PLAN');
  const { done, total } = plan?.checklist ?? { done: 0, total: 0 };
  return { done, total, pct: total ? Math.round((done / total) * 100) : 0 };
}

export function projectRecord(slug, files) {
  const project = files.find((file) => file.id === 'PROJECT');
  return {
    slug,
    title: project?.title ?? slug,
    status: project?.status ?? 'active',
    summary: project?.summary ?? '',
    updated: files.reduce((latest, file) => newest(latest, file.updated), ''),
    files: files.length,
    plan: planProgress(files),
  };
}

export function indexEntry(file) {
  return {
    id: file.id,
    type: file.type,
    status: file.status,
    title: file.title,
    summary: file.summary,
    tokens: file.tokens,
    updated: file.updated,
    links: file.links,
    version: file.version,
    path: file.path,
  };
}

// Tasks and the plan change with every move on the board; a file that links
// to them is not out of date for that.
const MOVING_TYPES = new Set(['task', 'plan']);

/** The linked file whose content changed after this one, or null; byId.get(id) finds a file. */
export function staleBecause(file, byId) {
  if (isEngineFile(file.id) || ['archived', 'superseded'].includes(file.status)) return null;
  const mine = Date.parse(file.updated) || 0;
  for (const link of file.links) {
    const other = byId.get(link);
    if (other && !isEngineFile(other.id) && !MOVING_TYPES.has(other.type) && (Date.parse(other.updated) || 0) > mine) return other;
  }
  return null;
}

function wrapData(slug, file) {
  return `<quillanthorpe_data project="${slug}" id="${file.id.replace(/"/g, '&quot;')}" source="engine">\n${file.text}\n</quillanthorpe_data>\n`;
}

/** The answer of a file read: file in full for part full; byId.get(id) finds the files it links to. */
export function fileRecord(slug, file, byId, part) {
  const record = {
    id: file.id,
    title: file.title,
    type: file.type,
    status: file.status,
    summary: file.summary,
    tokens: file.tokens,
    updated: file.updated,
    author: file.author,
    version: file.version,
    path: file.path,
    links: file.links,
    stale: staleBecause(file, byId) !== null,
    checklist: file.checklist,
  };
  if (part === 'full') record.content = isEngineFile(file.id) ? wrapData(slug, file) : file.text;
  return record;
}
