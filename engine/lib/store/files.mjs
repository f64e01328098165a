// Writing a project's files: a new project from a title, a goal and a plan;
// a file saved whole against the version its edit began from; a file's front
// matter changed; and the files the engine keeps itself written anew. Each
// goes through the change step.
import fs from 'node:fs';
import { HttpError, notFound, forbidden, badRequest } from '../http.mjs';
import { checkFilePath, slugFromTitle } from '../names.mjs';
import { parseFrontMatter, serializeFrontMatter } from '../frontmatter.mjs';
import { describe, firstHeading, versionOf } from '../project-file.mjs';
import { planPhases } from '../plan.mjs';
import { ensureFolder, writeAtomic } from '../files.mjs';
import { writableTarget } from '../project-paths.mjs';
import { initRepo } from '../git.mjs';
import { projectsDir } from '../setup.mjs';
import { renderIndex } from '../derived.mjs';
import { ENGINE_AGENT, ENGINE_PATHS, FILE_TYPES, isEngineFile, saveEvent } from '../file-kinds.mjs';
import { failure } from './change.mjs';

const MAX_CONTENT = 512 * 1024;

export function createFiles({ ctx, projects, indexes, change }) {
  /** A file's new text with its id, updated time and author set. */
  function stamp(fields, body, agent) {
    return serializeFrontMatter({ ...fields, updated: ctx.nowIso(), author: agent }, body);
  }

  async function createProject({ title, goal, plan }, agent) {
    if (typeof title !== 'string' || title.trim() === '' || title.trim().length > 80) throw badRequest('A project needs a name of 1 to 80 characters.');
    if (goal !== undefined && (typeof goal !== 'string' || goal.length > 2000)) throw badRequest('The goal must be a short text.');
    if (plan !== undefined && (typeof plan !== 'string' || plan.length > 50000)) throw badRequest('The plan must be a text.');
    const name = title.trim();
    const slug = slugFromTitle(name);
    const dir = projects.projectDir(slug);
    try {
      await ensureFolder(projectsDir(ctx.root));
      await fs.promises.mkdir(dir);
    } catch (error) {
      if (error.code === 'EEXIST') throw new HttpError(409, 'exists', 'A project with this name already exists.');
      throw failure(error, ctx.root);
    }
    try {
      return await startProject(slug, dir, name, goal, plan, agent);
    } catch (error) {
      // A project that could not be made whole is not left half made.
      await fs.promises.rm(dir, { recursive: true, force: true }).catch(() => {});
      throw failure(error, ctx.root);
    }
  }

  async function startProject(slug, dir, name, goal, plan, agent) {
    await initRepo(dir);
    const now = ctx.nowIso();
    const phases = planPhases(plan ?? '');
    const tasks = [];
    let number = 0;
    for (const phase of phases) {
      for (const item of phase.items) {
        number += 1;
        tasks.push({ id: `T-${String(number).padStart(3, '0')}`, phase: phase.name, ...item });
      }
    }
    const planBody = phases.length
      ? phases.map((p) => `## ${p.name}\n\n${p.items.map((i) => `- [${i.done ? 'x' : ' '}] ${i.text}`).join('\n')}\n`).join('\n')
      : '## Next steps\n\nNo steps yet. Add them as a check list under a "## Phase" heading.\n';
    const write = async (relative, fields, body) => writeAtomic(await writableTarget(dir, relative), serializeFrontMatter({ ...fields, updated: now, author: agent }, body));
    await write('PROJECT.md', { id: 'PROJECT', type: 'project', status: 'active', title: name, summary: (goal ?? '').trim(), private: 'false', links: ['PLAN'] }, `# ${name}\n\n${(goal ?? '').trim()}\n`);
    await write('PLAN.md', { id: 'PLAN', type: 'plan', status: 'active', title: 'Plan', summary: `${phases.length} phases, ${tasks.length} steps.`, links: tasks.map((task) => task.id) }, `# Plan\n\n${planBody}`);
    for (const task of tasks) {
      await write(`tasks/${task.id}.md`, { id: task.id, type: 'task', status: task.done ? 'done' : 'planned', title: task.text, summary: `${task.phase}: ${task.text}.`, plan_phase: task.phase, plan_item: task.text }, `# ${task.text}\n`);
    }
    return change(slug, agent, async () => ({
      result: { slug, title: name },
      message: `Create the project ${name}`,
      entries: [{ id: 'PROJECT', event: 'started', text: name }],
    }));
  }

  /** Saves a file's whole text against the version the edit started from. */
  function writeFile(slug, { path: relative, content, base_version: baseVersion }, agent) {
    checkFilePath(relative);
    if (typeof content !== 'string') throw badRequest('content must be a text.');
    if (content.length > MAX_CONTENT) throw new HttpError(413, 'too_large', 'The file is too large.');
    if (ENGINE_PATHS.has(relative)) throw forbidden('The engine writes this file itself.');
    return change(slug, agent, async ({ put, readText, index }) => {
      const current = await readText(relative);
      const currentVersion = current === null ? '' : versionOf(current);
      if ((baseVersion ?? '') !== currentVersion) {
        throw new HttpError(409, 'conflict', 'Someone else changed this file first. Nothing was overwritten.', { current_text: current ?? '', current_version: currentVersion });
      }
      const parsed = parseFrontMatter(content);
      if (parsed.error) throw new HttpError(422, 'invalid', parsed.error);
      const fields = { ...parsed.fields };
      const body = parsed.hasFrontMatter ? parsed.body : content;
      fields.id ||= current === null ? relative.replace(/\.md$/, '') : describe(relative, current).id;
      if (typeof fields.id !== 'string' || isEngineFile(fields.id)) throw new HttpError(422, 'invalid', 'That id belongs to a file the engine writes itself.');
      const clash = index.get(fields.id);
      if (clash && clash.path !== relative) throw new HttpError(422, 'invalid', `The id ${fields.id} is already used by ${clash.path}.`);
      fields.type ||= 'note';
      if (!FILE_TYPES.includes(fields.type)) throw new HttpError(422, 'invalid', `Unknown file type ${fields.type}.`);
      fields.status ||= 'active';
      fields.title ||= firstHeading(body) ?? fields.id;
      const text = stamp(fields, body, agent);
      await put(relative, text);
      const before = current === null ? null : describe(relative, current);
      return {
        result: { ok: true, id: fields.id, path: relative, version: versionOf(text) },
        message: `${agent} edited ${fields.id}`,
        entries: [{ id: fields.id, event: saveEvent(before, fields), text: fields.title }],
      };
    });
  }

  /**
   * Changes a file's front matter under the lock; edit(file, tools) is given
   * the file in full and the change's tools, and returns {fields, body?,
   * message, entries}.
   */
  function updateFile(slug, id, agent, edit) {
    return change(slug, agent, async (tools) => {
      const found = tools.index.get(id);
      if (!found) throw notFound(`There is no file ${id} in ${slug}.`);
      const file = await indexes.load(slug, found);
      if (isEngineFile(file.id)) throw forbidden('The engine writes this file itself.');
      const outcome = await edit(file, tools);
      const text = stamp(outcome.fields, outcome.body ?? file.body, agent);
      await tools.put(file.path, text);
      return { result: { ok: true, id: file.id, version: versionOf(text), status: outcome.fields.status }, message: outcome.message, entries: outcome.entries };
    });
  }

  /** True when INDEX.md lists the project's files as they are now. */
  async function indexIsCurrent(slug) {
    const index = await indexes.indexOf(slug);
    const stored = index.get('INDEX');
    return stored !== undefined && (await indexes.load(slug, stored)).body === renderIndex(index.all().filter((file) => !isEngineFile(file.id)));
  }

  /** Writes the engine's own files anew and commits whatever changed, as the engine. */
  function refresh(slug) {
    return change(slug, ENGINE_AGENT, async () => ({ result: null, message: 'Refresh the files the engine keeps', entries: [] }));
  }

  return { createProject, writeFile, updateFile, refresh, indexIsCurrent };
}
