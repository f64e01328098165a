// The answer records of the API, built from stored files.
import { badRequest } from './http.mjs';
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

/**
 * The page a query asks for: limit (1 to 500, default 200), and the path
 * after which it starts, from the opaque cursor the page before gave (null
 * for the first page).
 */
export function pageQuery(query) {
  const limitText = query.get('limit');
  const limit = limitText === null ? 200 : Number(limitText);
  if (!Number.isInteger(limit) || limit < 1 || limit > 500) throw badRequest('limit must be a whole number from 1 to 500.');
  const cursor = query.get('cursor');
  if (!cursor) return { limit, after: null };
  let after;
  try {
    after = JSON.parse(Buffer.from(cursor, 'base64url').toString('utf8')).after;
  } catch {
    after = null;
  }
  if (typeof after !== 'string' || after === '') throw badRequest('That cursor is not valid.');
  return { limit, after };
}

/** The cursor of the page after one whose last file is at the path. */
export const cursorAfter = (relative) => Buffer.from(JSON.stringify({ after: relative })).toString('base64url');

/** A whole number from the query within bounds, else the fallback. */
export function intQuery(query, name, fallback, min, max) {
  const text = query.get(name);
  if (text === null || text === '') return fallback;
  const value = Number(text);
  if (!Number.isInteger(value) || value < min || value > max) throw badRequest(`${name} must be a whole number from ${min} to ${max}.`);
  return value;
}
