// Checks for every name that reaches a file path or a command line: project
// slugs, file ids, file paths inside a project, agent and client ids.
import path from 'node:path';
import { badRequest } from './http.mjs';

const SLUG_PATTERN = /^[a-z0-9_]{1,64}$/;
const AGENT_PATTERN = /^[A-Za-z0-9_.-]{1,64}$/;
// Ids may hold blanks, "%", "#" and "/" (for files in sub-folders), never
// control characters, backslashes or a "." or ".." segment.
const ID_PATTERN = /^[^\u0000-\u001f\u007f\\:*?"<>|]{1,160}$/;

export function checkSlug(slug) {
  if (!SLUG_PATTERN.test(slug)) throw badRequest('A project slug holds only a-z, 0-9 and "_".');
  return slug;
}

function checkSegments(text, what) {
  if (text.startsWith('/') || text.endsWith('/')) throw badRequest(`${what} must be relative.`);
  for (const segment of text.split('/')) {
    if (segment === '' || segment === '.' || segment === '..' || segment.trim() !== segment) {
      throw badRequest(`${what} has an empty, "." or ".." part.`);
    }
    if (segment.startsWith('.')) throw badRequest(`${what} names a hidden file.`);
  }
}

export function checkFileId(id) {
  if (!ID_PATTERN.test(id)) throw badRequest('That file id is not allowed.');
  checkSegments(id, 'A file id');
  return id;
}

/** A file's path inside its project: relative, markdown, no hidden parts. */
export function checkFilePath(relative) {
  if (typeof relative !== 'string' || !ID_PATTERN.test(relative)) {
    throw badRequest('That file path is not allowed.');
  }
  checkSegments(relative, 'A file path');
  if (!relative.endsWith('.md')) throw badRequest('Project files are markdown files ending in .md.');
  return relative;
}

/** Joins a checked relative path to a folder and proves it stays inside. */
export function inside(folder, relative) {
  const full = path.resolve(folder, relative);
  const base = path.resolve(folder);
  if (full !== base && !full.startsWith(base + path.sep)) throw badRequest('That path leaves the project.');
  return full;
}

export function checkAgent(agent, fallback) {
  if (agent === undefined || agent === null || agent === '') return fallback;
  if (typeof agent !== 'string' || !AGENT_PATTERN.test(agent)) {
    throw badRequest('An agent id holds only letters, digits, ".", "_" and "-".');
  }
  return agent;
}

/** A project slug made from a display title. */
export function slugFromTitle(title) {
  const slug = title
    .normalize('NFKD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '_')
    .replace(/^_+|_+$/g, '')
    .slice(0, 48)
    .replace(/_+$/g, '');
  return slug || 'project';
}
