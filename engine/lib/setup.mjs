// Making a folder a set-up logbook: its folders, config.toml and the local
// token. Running it again keeps the token and every file already there.
import fs from 'node:fs';
import path from 'node:path';
import { writeAtomic, readText } from './files.mjs';
import { newToken } from './token.mjs';
import { locatorLine, locatorPath } from './locations.mjs';

export const hiddenDir = (root) => path.join(root, '.quillanthorpe');
export const tokenPath = (root) => path.join(hiddenDir(root), 'local_token');
export const projectsDir = (root) => path.join(root, 'projects');
export const configPath = (root) => path.join(root, 'config.toml');
export const driveMissingText = (root) => `The data folder ${root} is not there. Connect the drive that holds it.`;

const DEFAULT_CONFIG = `# Settings of this Quillanthorpe logbook.
# remote_base: where "Push to GitHub" sends each project, as <remote_base>/<slug>.
remote_base = ""
`;

/** The root's local token, or null when its file is missing or blank. */
export async function readToken(root) {
  const text = await readText(tokenPath(root));
  return text?.trim() || null;
}

async function ensureToken(root, held) {
  const file = tokenPath(root);
  const existing = await readToken(root);
  if (existing !== null) {
    await fs.promises.chmod(file, 0o600);
    return existing;
  }
  const token = held ?? newToken();
  await writeAtomic(file, `${token}\n`, 0o600);
  await fs.promises.chmod(file, 0o600);
  return token;
}

/**
 * True when the root can be set up here: it exists, or its parent folder
 * does. A root whose parent is gone lies on a drive that is not connected,
 * and is left alone.
 */
export function canSetUp(root) {
  return fs.existsSync(root) || fs.existsSync(path.dirname(path.resolve(root)));
}

/**
 * Sets up the root; returns its token. A missing token file gets the token
 * held (the one a running engine and the shell already use), else a new one.
 */
export async function setupRoot(root, held = null) {
  await fs.promises.mkdir(root, { recursive: true });
  await fs.promises.mkdir(hiddenDir(root), { recursive: true, mode: 0o700 });
  await fs.promises.mkdir(projectsDir(root), { recursive: true });
  if ((await readText(configPath(root))) === null) await writeAtomic(configPath(root), DEFAULT_CONFIG);
  return ensureToken(root, held);
}

export async function writeLocator(root, env = process.env) {
  const file = locatorPath(env);
  await fs.promises.mkdir(path.dirname(file), { recursive: true });
  await writeAtomic(file, `# The data root of Velmo Quillanthorpe, written by the engine's init.\n${locatorLine(path.resolve(root))}`);
  return file;
}

/** Reads one `key = "value"` setting from config.toml. */
export async function readSetting(root, key) {
  const text = (await readText(configPath(root))) ?? '';
  for (const line of text.split(/\r?\n/)) {
    const match = /^\s*([A-Za-z0-9_]+)\s*=\s*(.+?)\s*$/.exec(line);
    if (!match || match[1] !== key) continue;
    try {
      const value = JSON.parse(match[2]);
      return typeof value === 'string' ? value : String(value);
    } catch {
      return null;
    }
  }
  return null;
}
