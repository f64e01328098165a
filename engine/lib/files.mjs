// File writes that never leave a half-written file: write a temporary file
// beside the target, flush it, then rename it over the target. A write makes
// no folder: each caller makes the ones it may (see ensureFolder).
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

/** The name of a temporary file beside the target; such names never enter a project's history. */
export const tempName = (target, kind = '') => path.join(path.dirname(target), `.${path.basename(target)}.${crypto.randomBytes(6).toString('hex')}${kind}.tmp`);

export const isTempName = (name) => /^\..*\.tmp$/.test(name);

export async function writeAtomic(target, data, mode) {
  const temp = tempName(target);
  const handle = await fs.promises.open(temp, 'wx', mode ?? 0o644);
  try {
    try {
      await handle.writeFile(data);
      await handle.sync();
    } finally {
      await handle.close();
    }
    await fs.promises.rename(temp, target);
  } catch (error) {
    // A full disk or any other failure leaves no partial file behind.
    await fs.promises.rm(temp, { force: true }).catch(() => {});
    throw error;
  }
}

/** Makes a folder whose parent is there; one that exists already is fine. */
export async function ensureFolder(folder, mode) {
  try {
    await fs.promises.mkdir(folder, mode === undefined ? {} : { mode });
  } catch (error) {
    if (error.code !== 'EEXIST') throw error;
  }
}

export async function readText(file) {
  try {
    return await fs.promises.readFile(file, 'utf8');
  } catch (error) {
    if (error.code === 'ENOENT' || error.code === 'ENOTDIR') return null;
    throw error;
  }
}

export async function readJson(file, fallback) {
  const text = await readText(file);
  if (text === null) return fallback;
  try {
    return JSON.parse(text);
  } catch {
    return fallback;
  }
}
