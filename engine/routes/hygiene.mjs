// A project's hygiene report and its safe fix: a conflict note for each pair
// of clashing decisions, and replaced decisions archived.
import { hygieneReport, contradictions, supersededNotArchived } from '../lib/hygiene.mjs';
import { serializeFrontMatter } from '../lib/frontmatter.mjs';

function conflictNote(pair) {
  const id = `conflict-${pair.a}-${pair.b}`.replace(/[^A-Za-z0-9_-]/g, '_');
  const body = `# ${pair.a} or ${pair.b}?\n\nBoth decisions are accepted and tagged #${pair.tag}. Decide which one holds, then supersede the other and archive this note.\n\n- [[${pair.a}]]\n- [[${pair.b}]]\n`;
  const fields = { id, type: 'note', status: 'active', title: `Decide: ${pair.a} or ${pair.b}`, summary: `Two accepted decisions share the tag ${pair.tag}.`, conflict_of: [pair.a, pair.b], links: [pair.a, pair.b] };
  return { path: `notes/${id}.md`, content: serializeFrontMatter(fields, body) };
}

export default function register(router, ctx) {
  const { store } = ctx;

  router.add('GET', '/v1/projects/:slug/health', async ({ params }) => {
    const files = await store.entries(params.slug);
    const plan = (await store.lookup(params.slug)).get('PLAN');
    return hygieneReport(files, plan ? (await store.load(params.slug, plan)).body : '');
  });

  router.add('POST', '/v1/projects/:slug/health/fix', async ({ params, actor }) => {
    await ctx.access.requireWrite(actor);
    const files = await store.entries(params.slug);
    const fixed = [];
    for (const pair of contradictions(files).filter((found) => !found.open)) {
      await store.writeFile(params.slug, conflictNote(pair), actor.agent);
      fixed.push(`Opened a conflict note for ${pair.a} and ${pair.b}`);
    }
    for (const id of supersededNotArchived(files)) {
      await store.updateFile(params.slug, id, actor.agent, async (file) => ({
        fields: { ...file.fields, status: 'archived', archived_reason: 'superseded' },
        message: `${actor.agent} archived ${id}`,
        entries: [{ id, event: 'superseded', text: file.title, why: 'superseded' }],
      }));
      fixed.push(`Archived ${id}`);
    }
    if (fixed.length) await ctx.record({ tool: 'hygiene_fix', project: params.slug, agent: actor.agent, action: 'write' });
    return { fixed };
  });
}
