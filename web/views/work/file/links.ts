// Where a link in a rendered file leads. Every address is read with the
// browser's own URL parser before it is judged, so spellings that the parser
// folds into another host ("//host", "\\host", "/\host", "ht<tab>tp:") are
// judged by where they really go.
import type { IndexEntry } from '../../../engine/types';

/** The files of a project, by id and by the path they are stored at. */
export interface FileDirectory {
  ids: ReadonlySet<string>;
  byPath: ReadonlyMap<string, string>;
}

/** Where the rendered file lives: its project and its own path, for relative links. */
export interface LinkSource {
  slug: string;
  path: string;
  files: FileDirectory | null;
}

export type LinkTarget =
  /** Another site, or mail or a call: opened apart from the app. */
  | { kind: 'outside'; href: string }
  /** A file of the project: its file page. */
  | { kind: 'file'; id: string }
  /** A path inside the project that no file has. */
  | { kind: 'missing'; path: string }
  /** A route of the app itself ("#/…") or a heading of this file ("#…"). */
  | { kind: 'page'; href: string }
  /** Anything else: the engine's own addresses, other schemes, unreadable addresses. */
  | { kind: 'refused' };

const MARKDOWN_EXTENSION = /\.(md|markdown)$/i;
/** The made-up folder that relative paths are resolved under; climbing out of it leaves the project. */
const PROJECT_ROOT = '/project-root/';

export function fileDirectory(entries: readonly IndexEntry[]): FileDirectory {
  const byPath = new Map<string, string>();
  for (const entry of entries) if (entry.path) byPath.set(entry.path, entry.id);
  return { ids: new Set(entries.map((entry) => entry.id)), byPath };
}

/** The file at a project path: by its stored path, else by an id that is the path without ".md". */
function fileAt(files: FileDirectory | null, path: string): string | null {
  if (!files) return null;
  const stored = files.byPath.get(path);
  if (stored !== undefined) return stored;
  const id = path.replace(MARKDOWN_EXTENSION, '');
  return files.ids.has(id) ? id : null;
}

/** The address as the URL parser sees it before resolving: no tab or line break, no blank or control at the ends. */
function parsedForm(href: string): string {
  // eslint-disable-next-line no-control-regex
  return href.replace(/[\t\n\r]/g, '').replace(/^[\u0000-\u0020]+|[\u0000-\u0020]+$/g, '');
}

/** A stored path as URL segments; a Windows engine may give its paths with backslashes. */
function encodePath(path: string): string {
  return path.split(/[\\/]/).map(encodeURIComponent).join('/');
}

/**
 * Judges a link of a file at `source.path`. `page` is the address of the app's
 * own page, whose origin is the engine: nothing there but the app is followed.
 */
export function judgeLink(href: string, source: LinkSource, page: string = document.baseURI): LinkTarget {
  const form = parsedForm(href);
  if (form.startsWith('#')) return { kind: 'page', href: form };
  let pageUrl: URL;
  let url: URL;
  try {
    pageUrl = new URL(page);
    // Same scheme and host as the page, so the origin is judged exactly as a click would resolve it.
    const base = new URL(`${pageUrl.protocol}//${pageUrl.host}${PROJECT_ROOT}${encodePath(source.path)}`);
    url = new URL(form, base);
  } catch {
    return { kind: 'refused' };
  }
  if (url.protocol === 'mailto:' || url.protocol === 'tel:') return { kind: 'outside', href: url.href };
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return { kind: 'refused' };
  if (url.origin !== pageUrl.origin) return { kind: 'outside', href: url.href };
  if (!url.pathname.startsWith(PROJECT_ROOT)) return { kind: 'refused' };
  let path: string;
  try {
    path = decodeURIComponent(url.pathname.slice(PROJECT_ROOT.length));
  } catch {
    return { kind: 'refused' };
  }
  const id = fileAt(source.files, path);
  return id === null ? { kind: 'missing', path } : { kind: 'file', id };
}
