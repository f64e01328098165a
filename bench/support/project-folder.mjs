// Where a project's files lie in the engine stand-in's data root.
import { readdir } from 'node:fs/promises';
import { join } from 'node:path';

/** The folder of a project in the stand-in's root: the one named by its slug. */
export async function projectFolder(root, slug) {
  const stack = [root];
  while (stack.length) {
    const dir = stack.pop();
    for (const entry of await readdir(dir, { withFileTypes: true })) {
      if (!entry.isDirectory() || entry.name.startsWith('.')) continue;
      const path = join(dir, entry.name);
      if (entry.name === slug) return path;
      stack.push(path);
    }
  }
  throw new Error(`no folder for ${slug}`);
}
