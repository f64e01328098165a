// Project storage: one folder per project under <root>/projects, each a Git
// repository of markdown files with front matter. The store is made of one
// part per concern, sharing each project's turn and the one change step:
//   projects.mjs  where the projects are, and each one's turn
//   indexes.mjs   reading files, from each project's index in memory
//   change.mjs    the step every change goes through, with its journal
//   files.mjs     new projects, saved files, the engine's own files
//   tasks.mjs     task moves and the plan they tick
//   history.mjs   the timeline, and the recovery after a stop
import { createProjects } from './projects.mjs';
import { createIndexes } from './indexes.mjs';
import { createHistory } from './history.mjs';
import { createChange } from './change.mjs';
import { createFiles } from './files.mjs';
import { createTasks } from './tasks.mjs';

export function createStore(ctx) {
  const projects = createProjects(ctx.root);
  const indexes = createIndexes({ projects, log: ctx.log });
  const history = createHistory({ ctx, projects, indexes });
  const change = createChange({ ctx, projects, indexes, history });
  const files = createFiles({ ctx, projects, indexes, change });
  const tasks = createTasks({ ctx, files });

  /** A timeline entry alone, as when an AI client reports a session. */
  const note = (slug, agent, item) => change(slug, agent, async () => ({ result: null, message: `${agent}: ${item.event} ${item.id}`, entries: [item] }));

  return {
    projectDir: projects.projectDir,
    exists: projects.exists,
    requireProject: projects.requireProject,
    slugs: projects.slugs,
    entries: indexes.entries,
    entry: indexes.entry,
    lookup: indexes.lookup,
    load: indexes.load,
    read: indexes.read,
    page: indexes.page,
    summary: indexes.summary,
    caughtUp: indexes.caughtUp,
    warm: indexes.warm,
    close: indexes.close,
    newest: history.newest,
    recoverAll: history.recoverAll,
    createProject: files.createProject,
    writeFile: files.writeFile,
    updateFile: files.updateFile,
    refresh: files.refresh,
    indexIsCurrent: files.indexIsCurrent,
    moveTask: tasks.moveTask,
    note,
  };
}
