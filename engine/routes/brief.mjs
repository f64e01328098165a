// The brief of a project at a token budget. A brief that is served (not a
// preview) counts in the token statistics and shows on the event stream.
import { buildBrief } from '../lib/brief.mjs';
import { intQuery } from '../lib/query.mjs';

const KEPT_BRIEFS = 20000;

export default function register(router, ctx) {
  router.add('GET', '/v1/projects/:slug/brief', async ({ params, query, actor }) => {
    const budget = intQuery(query, 'budget', 1500, 100, 100000);
    const preview = query.get('preview') === '1' || query.get('preview') === 'true';
    const brief = await buildBrief(params.slug, await ctx.store.entries(params.slug), budget, async (file) => (await ctx.store.load(params.slug, file)).body);
    if (!preview) {
      await ctx.state.update((state) => {
        state.briefs.push({ ts: ctx.nowIso(), project: params.slug, agent: actor.agent, tokens_used: brief.tokens_used, tokens_full_read: brief.tokens_full_read });
        if (state.briefs.length > KEPT_BRIEFS) state.briefs.splice(0, state.briefs.length - KEPT_BRIEFS);
      });
      await ctx.record({ tool: 'brief', project: params.slug, file_id: 'PLAN', agent: actor.agent, action: 'read' });
    }
    return brief;
  });
}
