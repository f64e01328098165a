// Token statistics over the last days, by day and by project, from the
// briefs that were actually served.
import { intQuery } from '../lib/query.mjs';

const DAY_MS = 86400000;
const zero = () => ({ calls: 0, tokens_used: 0, tokens_full_read: 0, tokens_saved: 0 });

export default function register(router, ctx) {
  router.add('GET', '/v1/stats/tokens', async ({ query }) => {
    const days = intQuery(query, 'days', 30, 1, 366);
    const today = Date.parse(`${ctx.nowIso().slice(0, 10)}T00:00:00Z`);
    const first = new Date(today - (days - 1) * DAY_MS).toISOString().slice(0, 10);
    const totals = zero();
    const byDay = {};
    const byProject = {};
    for (const brief of (await ctx.state.read()).briefs) {
      const day = brief.ts.slice(0, 10);
      if (day < first) continue;
      const saved = Math.max(0, brief.tokens_full_read - brief.tokens_used);
      for (const bucket of [totals, (byDay[day] ??= zero()), (byProject[brief.project] ??= zero())]) {
        bucket.calls += 1;
        bucket.tokens_used += brief.tokens_used;
        bucket.tokens_full_read += brief.tokens_full_read;
        bucket.tokens_saved += saved;
      }
    }
    return { ...totals, by_day: byDay, by_project: byProject };
  });
}
