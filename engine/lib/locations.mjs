// Where things live: the per-user data folder, the locator file, the data
// root (found in the same order as the desktop shell finds it) and the built
// web interface.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

/**
 * %LOCALAPPDATA%, or on Linux $XDG_DATA_HOME, else ~/.local/share. As in the
 * XDG base-directory rules, an empty XDG_DATA_HOME counts as unset.
 */
function localAppData(env = process.env) {
  if (env.LOCALAPPDATA !== undefined) return env.LOCALAPPDATA;
  if (env.XDG_DATA_HOME) return env.XDG_DATA_HOME;
  return path.join(homeFolder(env), '.local', 'share');
}

/** The user folder: USERPROFILE, else HOME (an empty value counts as unset). */
export function homeFolder(env = process.env) {
  if (env.USERPROFILE) return env.USERPROFILE;
  if (env.HOME) return env.HOME;
  return os.homedir();
}

export function locatorPath(env = process.env) {
  if (env.QUILLANTHORPE_LOCATOR !== undefined) return env.QUILLANTHORPE_LOCATOR;
  return path.join(localAppData(env), 'VelmoQuillanthorpe', 'locator.toml');
}

// Unicode White_Space, which is not the set that String.prototype.trim uses
// (that one includes the byte-order mark and leaves out U+0085).
const WS = '\\t\\n\\v\\f\\r \\u0085\\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000';
const LEADING = new RegExp(`^[${WS}]+`);
const TRAILING = new RegExp(`[${WS}]+$`);
const trimWs = (text) => text.replace(LEADING, '').replace(TRAILING, '');

/** The first root named by a `root = "<JSON string>"` line, or null. */
export function parseLocator(text) {
  for (const rawLine of text.split('\n')) {
    const line = trimWs(rawLine.endsWith('\r') ? rawLine.slice(0, -1) : rawLine);
    if (!line.startsWith('root')) continue;
    const rest = line.slice(4).replace(LEADING, '');
    if (!rest.startsWith('=')) continue;
    const value = trimWs(rest.slice(1));
    if (!value.startsWith('"')) continue;
    try {
      const parsed = JSON.parse(value);
      if (typeof parsed === 'string') return parsed;
    } catch {
      // not one JSON string: try the next line
    }
  }
  return null;
}

export function locatorLine(root) {
  return `root = ${JSON.stringify(root)}\n`;
}

/** The data root: the variable, the locator, a set-up default base, the home folder. */
export function resolveRoot(env = process.env) {
  if (env.QUILLANTHORPE_ROOT !== undefined) return env.QUILLANTHORPE_ROOT;
  try {
    const found = parseLocator(fs.readFileSync(locatorPath(env), 'utf8'));
    if (found !== null) return found;
  } catch {
    // no locator: go on with the defaults
  }
  const base = env.QUILLANTHORPE_DEFAULT_ROOT ?? 'S:\\Quillanthorpe';
  if (fs.existsSync(path.join(base, 'config.toml'))) return base;
  return path.join(env.USERPROFILE ?? env.HOME ?? '.', 'Quillanthorpe');
}

/** The built interface: the option, else dist beside the script, else the repository's dist. */
export function resolveWebDir(option, scriptDir) {
  if (option) return path.resolve(option);
  const candidates = [path.join(scriptDir, 'dist'), path.join(scriptDir, '..', 'dist')];
  return candidates.find((dir) => fs.existsSync(path.join(dir, 'index.html'))) ?? candidates[1];
}
