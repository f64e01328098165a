// Search over the titles, summaries and bodies of every project's files:
// title hits first, then summaries, then bodies; at most 20.
import { badRequest } from '../lib/http.mjs';
import { intQuery } from '../lib/records.mjs';
import { isEngineFile } from '../lib/store.mjs';

const MAX_HITS = 20;

export default function register(router, ctx) {
  router.add('GET', '/v1/search', async ({ query }) => {
    const q = (query.get('q') ?? '').trim().toLowerCase();
    const limit = Math.min(MAX_HITS, intQuery(query, 'limit', MAX_HITS, 1, 1000));
    if (q.length > 200) throw badRequest('The search text is too long.');
    if (!q) return { results: [] };
    const hits = [];
    for (const slug of await ctx.store.slugs()) {
      for (const file of await ctx.store.files(slug)) {
        if (file.duplicate || isEngineFile(file.id)) continue;
        const score = file.title.toLowerCase().includes(q) ? 3 : file.summary.toLowerCase().includes(q) ? 2 : file.body.toLowerCase().includes(q) ? 1 : 0;
        if (score) hits.push({ score, hit: { project: slug, id: file.id, title: file.title, summary: file.summary, type: file.type, status: file.status } });
      }
    }
    hits.sort((a, b) => b.score - a.score);
    return { results: hits.slice(0, limit).map((entry) => entry.hit) };
  });
}
