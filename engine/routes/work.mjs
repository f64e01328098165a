// The brief with its statistics, project hygiene and its safe fix, and the
// search over every project.
import { badRequest } from '../lib/http.mjs';
import { buildBrief } from '../lib/brief.mjs';
import { hygieneReport, contradictions, supersededNotArchived } from '../lib/hygiene.mjs';
import { serializeFrontMatter } from '../lib/frontmatter.mjs';
import { intQuery } from '../lib/records.mjs';
import { isEngineFile } from '../lib/store.mjs';

export default function register(router, ctx) {
  const { store } = ctx;

  router.add('GET', '/v1/projects/:slug/brief', async ({ params, query, actor }) => {
    const budget = intQuery(query, 'budget', 1500, 100, 100000);
    const preview = query.get('preview') === '1' || query.get('preview') === 'true';
    const brief = buildBrief(params.slug, await store.files(params.slug), budget);
    if (!preview) {
      await ctx.state.update((state) => {
        state.briefs.push({ ts: ctx.nowIso(), project: params.slug, agent: actor.agent, tokens_used: brief.tokens_used, tokens_full_read: brief.tokens_full_read });
        if (state.briefs.length > 20000) state.briefs.splice(0, state.briefs.length - 20000);
      });
      await ctx.record({ tool: 'brief', project: params.slug, file_id: 'PLAN', agent: actor.agent, action: 'read' });
    }
    return brief;
  });

  router.add('GET', '/v1/projects/:slug/health', async ({ params }) => hygieneReport(await store.files(params.slug)));

  router.add('POST', '/v1/projects/:slug/health/fix', async ({ params, actor }) => {
    await ctx.access.requireWrite(actor);
    const files = await store.files(params.slug);
    const fixed = [];
    for (const pair of contradictions(files).filter((found) => !found.open)) {
      const id = `conflict-${pair.a}-${pair.b}`.replace(/[^A-Za-z0-9_-]/g, '_');
      const body = `# ${pair.a} or ${pair.b}?\n\nBoth decisions are accepted and tagged #${pair.tag}. Decide which one holds, then supersede the other and archive this note.\n\n- [[${pair.a}]]\n- [[${pair.b}]]\n`;
      const content = serializeFrontMatter({ id, type: 'note', status: 'active', title: `Decide: ${pair.a} or ${pair.b}`, summary: `Two accepted decisions share the tag ${pair.tag}.`, conflict_of: [pair.a, pair.b], links: [pair.a, pair.b] }, body);
      await store.writeFile(params.slug, { path: `notes/${id}.md`, content }, actor.agent);
      fixed.push(`Opened a conflict note for ${pair.a} and ${pair.b}`);
    }
    for (const id of supersededNotArchived(files)) {
      await store.updateFile(params.slug, id, actor.agent, async (file) => ({
        fields: { ...file.fields, status: 'archived', archived_reason: 'superseded' },
        message: `${actor.agent} archived ${id}`,
        entries: [{ id, event: 'superseded', text: `${actor.agent} superseded ${file.title}`, why: 'superseded' }],
      }));
      fixed.push(`Archived ${id}`);
    }
    if (fixed.length) await ctx.record({ tool: 'hygiene_fix', project: params.slug, agent: actor.agent, action: 'write' });
    return { fixed };
  });

  router.add('GET', '/v1/search', async ({ query }) => {
    const q = (query.get('q') ?? '').trim().toLowerCase();
    const limit = Math.min(20, intQuery(query, 'limit', 20, 1, 1000));
    if (q.length > 200) throw badRequest('The search text is too long.');
    if (!q) return { results: [] };
    const hits = [];
    for (const slug of await store.slugs()) {
      for (const file of await store.files(slug)) {
        if (file.duplicate || isEngineFile(file.id)) continue;
        const score = file.title.toLowerCase().includes(q) ? 3 : file.summary.toLowerCase().includes(q) ? 2 : file.body.toLowerCase().includes(q) ? 1 : 0;
        if (score) hits.push({ score, hit: { project: slug, id: file.id, title: file.title, summary: file.summary, type: file.type, status: file.status } });
      }
    }
    hits.sort((a, b) => b.score - a.score);
    return { results: hits.slice(0, limit).map((entry) => entry.hit) };
  });
}
