// Where the projects are: one folder per project under <root>/projects,
// never a link to elsewhere, holding a plain PROJECT.md. And each project's
// turn: its changes, and the outside changes its index takes in, run one
// after another.
import fs from 'node:fs';
import path from 'node:path';
import { badRequest, notFound } from '../http.mjs';
import { checkSlug } from '../names.mjs';
import { hiddenDir, projectsDir } from '../setup.mjs';

export function createProjects(root) {
  const turns = new Map();

  const projectDir = (slug) => path.join(projectsDir(root), checkSlug(slug));

  /** Where a change of the project notes what it touches, outside the project's history. */
  const recordOf = (slug) => path.join(hiddenDir(root), 'changes', `${slug}.jsonl`);

  /** Runs work when the project's turn comes, after all work queued before it. */
  function inTurn(slug, work) {
    const run = (turns.get(slug) ?? Promise.resolve()).then(work);
    const tail = run.catch(() => {});
    turns.set(slug, tail);
    tail.then(() => { if (turns.get(slug) === tail) turns.delete(slug); });
    return run;
  }

  /** True for a project folder that is a link (or anything but a plain folder). */
  async function isLinked(slug) {
    const stat = await fs.promises.lstat(projectDir(slug)).catch(() => null);
    return stat !== null && !stat.isDirectory();
  }

  async function exists(slug) {
    if (await isLinked(slug)) return false;
    const stat = await fs.promises.lstat(path.join(projectDir(slug), 'PROJECT.md')).catch(() => null);
    return stat !== null && stat.isFile();
  }

  /** The project's folder; refused when it is a link, not found when it is no project. */
  async function requireProject(slug) {
    // The same refusal as for a linked file or folder inside a project.
    if (await isLinked(slug)) throw badRequest('That project folder is a link: it leaves the data folder.');
    if (!(await exists(slug))) throw notFound(`There is no project ${slug}.`);
    return projectDir(slug);
  }

  /** The slugs of every project, in order. */
  async function slugs() {
    let entries = [];
    try {
      entries = await fs.promises.readdir(projectsDir(root), { withFileTypes: true });
    } catch {
      return [];
    }
    const names = entries.filter((e) => e.isDirectory() && /^[a-z0-9_]{1,64}$/.test(e.name)).map((e) => e.name).sort();
    const kept = await Promise.all(names.map(exists));
    return names.filter((name, i) => kept[i]);
  }

  return { projectDir, recordOf, inTurn, exists, requireProject, slugs };
}
