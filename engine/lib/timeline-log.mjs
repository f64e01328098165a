// A project's timeline log (.engine/timeline.jsonl): one JSON entry a line,
// appended in the order things happened. Its newest entries are read from
// the end of the file backwards, so a read costs what it gives, however long
// the log has grown. A damaged line is skipped.
import fs from 'node:fs';
import { badRequest } from './http.mjs';

const CHUNK_BYTES = 64 * 1024;
const NEWLINE = 0x0a;

function parse(line) {
  try {
    const entry = JSON.parse(line);
    return entry && typeof entry === 'object' ? entry : null;
  } catch {
    return null;
  }
}

/**
 * The newest entries of the log at file, newest first: at most limit of
 * them, and only those after since (a time in ms) when it is given.
 */
export async function readNewest(file, { limit = Infinity, since } = {}) {
  let handle;
  try {
    handle = await fs.promises.open(file, fs.constants.O_RDONLY | fs.constants.O_NOFOLLOW);
  } catch (error) {
    if (error.code === 'ENOENT' || error.code === 'ENOTDIR') return [];
    if (error.code === 'ELOOP') throw badRequest('That path is not a plain file.');
    throw error;
  }
  const found = [];
  try {
    let end = (await handle.stat()).size;
    // The start of a line whose beginning lies in the chunk before.
    let rest = Buffer.alloc(0);
    while (end > 0) {
      const start = Math.max(0, end - CHUNK_BYTES);
      const chunk = Buffer.alloc(end - start);
      await handle.read(chunk, 0, chunk.length, start);
      const bytes = Buffer.concat([chunk, rest]);
      // Newlines never occur inside a character, so cutting at one is safe.
      const cut = start === 0 ? -1 : bytes.indexOf(NEWLINE);
      end = start;
      if (start > 0 && cut < 0) {
        rest = bytes;
        continue;
      }
      rest = bytes.subarray(0, cut + 1);
      const lines = bytes.subarray(cut + 1).toString('utf8').split('\n');
      for (let i = lines.length - 1; i >= 0; i -= 1) {
        const entry = lines[i].trim() ? parse(lines[i]) : null;
        if (!entry) continue;
        if (since !== undefined && !(Date.parse(entry.ts) > since)) return found;
        found.push(entry);
        if (found.length >= limit) return found;
      }
    }
    return found;
  } finally {
    await handle.close();
  }
}
