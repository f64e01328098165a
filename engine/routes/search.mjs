// Search over the titles, summaries and bodies of every project's files:
// title hits first, then summaries, then bodies; at most 20.
import { badRequest } from '../lib/http.mjs';
import { intQuery } from '../lib/query.mjs';
import { isEngineFile } from '../lib/file-kinds.mjs';

const MAX_HITS = 20;

export default function register(router, ctx) {
  router.add('GET', '/v1/search', async ({ query }) => {
    const q = (query.get('q') ?? '').trim().toLowerCase();
    const limit = Math.min(MAX_HITS, intQuery(query, 'limit', MAX_HITS, 1, 1000));
    if (q.length > 200) throw badRequest('The search text is too long.');
    if (!q) return { results: [] };
    // Titles and summaries are in the index; bodies are read from the files
    // only while fewer hits than asked for have been found.
    const byTitle = [];
    const bySummary = [];
    const others = [];
    for (const slug of await ctx.store.slugs()) {
      for (const file of await ctx.store.entries(slug)) {
        if (file.duplicate || isEngineFile(file.id)) continue;
        const list = file.title.toLowerCase().includes(q) ? byTitle : file.summary.toLowerCase().includes(q) ? bySummary : others;
        list.push({ slug, file });
      }
    }
    const results = [...byTitle, ...bySummary].slice(0, limit);
    for (const other of others) {
      if (results.length >= limit) break;
      const body = await ctx.store.load(other.slug, other.file).then((full) => full.body, () => '');
      if (body.toLowerCase().includes(q)) results.push(other);
    }
    return { results: results.map(({ slug, file }) => ({ project: slug, id: file.id, title: file.title, summary: file.summary, type: file.type, status: file.status })) };
  });
}
