// Capture pause: the marker <root>/.quillanthorpe/capture_paused.json. Any
// entry there means paused; an `until` time in it ends the pause when it
// passes. The desktop shell writes {"until":null} for a pause without end.
import fs from 'node:fs';
import path from 'node:path';
import { hiddenDir } from './setup.mjs';
import { ensureFolder, writeAtomic } from './files.mjs';

const markerPath = (root) => path.join(hiddenDir(root), 'capture_paused.json');

export function createCapture({ root, clock }) {
  async function state() {
    const file = markerPath(root);
    let text;
    try {
      const stat = await fs.promises.stat(file);
      if (!stat.isFile()) return { paused: true, until: null };
      text = await fs.promises.readFile(file, 'utf8');
    } catch (error) {
      if (error.code === 'ENOENT' || error.code === 'ENOTDIR') return { paused: false, until: null };
      return { paused: true, until: null };
    }
    let until = null;
    try {
      const value = JSON.parse(text);
      if (value && typeof value.until === 'string' && !Number.isNaN(Date.parse(value.until))) until = value.until;
    } catch {
      // any content counts as a pause without end
    }
    if (until !== null && Date.parse(until) <= clock.now().getTime()) {
      await fs.promises.rm(file, { force: true });
      return { paused: false, until: null };
    }
    return { paused: true, until };
  }

  async function set(paused, minutes) {
    const file = markerPath(root);
    if (paused) {
      const until = minutes ? new Date(clock.now().getTime() + minutes * 60000).toISOString() : null;
      await ensureFolder(hiddenDir(root), 0o700);
      await writeAtomic(file, `${JSON.stringify({ until })}\n`);
    } else {
      await fs.promises.rm(file, { force: true });
    }
    return state();
  }

  return { state, set, isPaused: async () => (await state()).paused };
}
