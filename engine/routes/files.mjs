// A project's files: the paged index, read, write, related files and archive.
import { badRequest, forbidden } from '../lib/http.mjs';
import { checkFileId } from '../lib/names.mjs';
import { indexEntry, fileRecord } from '../lib/answers.mjs';
import { cursorAfter, pageQuery } from '../lib/query.mjs';
import { isEngineFile } from '../lib/file-kinds.mjs';

export default function register(router, ctx) {
  const { store } = ctx;

  router.add('GET', '/v1/projects/:slug/index', async ({ params, query }) => {
    const type = query.get('type');
    const status = query.get('status');
    const { limit, after } = pageQuery(query);
    const match = (file) => (!type || file.type === type) && (!status || file.status === status);
    const { entries, more } = await store.page(params.slug, { after, limit, match });
    return { files: entries.map(indexEntry), next_cursor: more ? cursorAfter(entries.at(-1).path) : null };
  });

  router.add('GET', '/v1/projects/:slug/files/:id', async ({ params, query, actor }) => {
    const part = query.get('part') ?? 'summary';
    if (part !== 'summary' && part !== 'full') throw badRequest('part is summary or full.');
    // A summary is all in the index; the whole text is read from the file.
    const file = part === 'full' ? await store.read(params.slug, params.id) : await store.entry(params.slug, params.id);
    await ctx.record({ tool: part === 'full' ? 'read_file' : 'read_summary', project: params.slug, file_id: file.id, agent: actor.agent, action: 'read' });
    return fileRecord(params.slug, file, await store.lookup(params.slug), part);
  });

  router.add('POST', '/v1/projects/:slug/files', async ({ params, body, actor }) => {
    await ctx.access.requireWrite(actor);
    const saved = await store.writeFile(params.slug, body, actor.agent);
    await ctx.record({ tool: 'write_file', project: params.slug, file_id: saved.id, agent: actor.agent, action: 'write' });
    return saved;
  });

  router.add('GET', '/v1/projects/:slug/related/:id', async ({ params }) => {
    const files = (await store.entries(params.slug)).filter((file) => !file.duplicate);
    const file = await store.entry(params.slug, params.id);
    const byId = new Map(files.map((other) => [other.id, other]));
    const brief = (other) => ({ id: other.id, title: other.title, type: other.type });
    return {
      outgoing: file.links.filter((id) => byId.has(id)).map((id) => brief(byId.get(id))),
      incoming: files.filter((other) => other.id !== file.id && other.links.includes(file.id)).map(brief),
    };
  });

  router.add('POST', '/v1/projects/:slug/archive', async ({ params, body, actor }) => {
    await ctx.access.requireWrite(actor);
    const id = checkFileId(typeof body.file_id === 'string' ? body.file_id : '');
    if (isEngineFile(id) || id === 'PROJECT' || id === 'PLAN') throw forbidden('This file cannot be archived.');
    const reason = typeof body.reason === 'string' && body.reason.trim() ? body.reason.trim().slice(0, 500) : 'archived';
    const superseded = reason === 'superseded';
    const saved = await store.updateFile(params.slug, id, actor.agent, async (file) => ({
      fields: { ...file.fields, status: 'archived', archived_reason: reason },
      message: `${actor.agent} archived ${file.id}`,
      entries: [{ id: file.id, event: superseded ? 'superseded' : 'edit', text: file.title, why: reason }],
    }));
    await ctx.record({ tool: 'archive', project: params.slug, file_id: id, agent: actor.agent, action: 'write' });
    return saved;
  });
}
