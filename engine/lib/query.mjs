// What a request's query asks for: whole numbers within bounds, and the page
// of a paged list with its opaque cursor.
import { badRequest } from './http.mjs';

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
