// The engine's own state, kept in <root>/.quillanthorpe/state.json: client
// connections, paired devices, the briefs served and the last backup pushes.
// Updates run one after another, each written atomically.
import fs from 'node:fs';
import path from 'node:path';
import { HttpError } from './http.mjs';
import { driveMissingText, hiddenDir } from './setup.mjs';
import { ensureFolder, readJson, writeAtomic } from './files.mjs';

const EMPTY = () => ({ connections: {}, devices: [], briefs: [], pushes: {} });

export function createState(root) {
  const file = path.join(hiddenDir(root), 'state.json');
  let queue = Promise.resolve();

  async function read() {
    const stored = await readJson(file, null);
    return { ...EMPTY(), ...(stored && typeof stored === 'object' ? stored : {}) };
  }

  /** Runs change(state) under the state's lock and stores the result. */
  function update(change) {
    const run = queue.then(async () => {
      if (!fs.existsSync(root)) throw new HttpError(503, 'drive_missing', driveMissingText(root));
      const state = await read();
      const result = await change(state);
      await ensureFolder(hiddenDir(root), 0o700);
      await writeAtomic(file, `${JSON.stringify(state, null, 2)}\n`, 0o600);
      return result;
    });
    queue = run.catch(() => {});
    return run;
  }

  return { read, update };
}
