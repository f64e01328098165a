// Paths below a project folder, for its markdown files and for the files the
// engine keeps there itself (the timeline log under .engine). Every one is
// refused when it leads out of the folder: a "..", a folder that is a link
// to elsewhere, a file that is a link. Files are then opened without
// following a link, and folders are made one level at a time below the
// project, so a write never makes a folder above it.
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import { badRequest } from './http.mjs';
import { checkFilePath, inside } from './names.mjs';

const { O_APPEND, O_CREAT, O_NOFOLLOW, O_RDONLY, O_WRONLY } = fs.constants;

async function confined(dir, relative) {
  const base = path.resolve(dir);
  const target = inside(base, relative);
  // A project folder that is gone fails here, not by walking up past it.
  const realDir = await fs.promises.realpath(base);
  let parent = path.dirname(target);
  while (parent !== base && !fs.existsSync(parent)) parent = path.dirname(parent);
  const realParent = await fs.promises.realpath(parent);
  if (realParent !== realDir && !realParent.startsWith(realDir + path.sep)) throw badRequest('That path leaves the project.');
  const stat = await fs.promises.lstat(target).catch(() => null);
  if (stat && !stat.isFile()) throw badRequest('That path is not a plain file.');
  return target;
}

/** The full path of a project file (a checked markdown path) below the folder. */
export const projectTarget = (dir, relative) => confined(dir, checkFilePath(relative));

/**
 * The full path of a file the engine keeps or found below the folder, such
 * as .engine/timeline.jsonl, whatever its name.
 */
export const confinedTarget = (dir, relative) => confined(dir, relative);

/** The full path of a project file to write, with its missing folders made. */
export async function writableTarget(dir, relative) {
  const target = await projectTarget(dir, relative);
  await makeFolders(dir, target);
  return target;
}

/** Makes the missing folders between the project folder and a target below it, never the project folder itself. */
export async function makeFolders(dir, target) {
  const base = path.resolve(dir);
  const missing = [];
  for (let folder = path.dirname(target); folder.startsWith(base + path.sep); folder = path.dirname(folder)) {
    if (fs.existsSync(folder)) break;
    missing.unshift(folder);
  }
  for (const folder of missing) {
    await fs.promises.mkdir(folder).catch((error) => {
      if (error.code !== 'EEXIST') throw error;
    });
  }
}

// The callback form reads a whole file with far less work than a file handle.
const readFile = promisify(fs.readFile);

/** The text of a confined file, or null when there is none. */
export async function readConfined(target) {
  try {
    return await readFile(target, { encoding: 'utf8', flag: O_RDONLY | O_NOFOLLOW });
  } catch (error) {
    if (error.code === 'ENOENT' || error.code === 'ENOTDIR') return null;
    if (error.code === 'ELOOP') throw badRequest('That path is not a plain file.');
    throw error;
  }
}

/** Appends to a confined file, made when missing. */
export async function appendConfined(target, text) {
  let handle;
  try {
    handle = await fs.promises.open(target, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, 0o644);
  } catch (error) {
    if (error.code === 'ELOOP') throw badRequest('That path is not a plain file.');
    throw error;
  }
  try {
    await handle.writeFile(text);
  } finally {
    await handle.close();
  }
}
