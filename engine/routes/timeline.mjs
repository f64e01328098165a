// Who did what: a project's timeline, newest first, and the changes of every
// project since a time.
import { HttpError, badRequest } from '../lib/http.mjs';
import { intQuery } from '../lib/query.mjs';

export default function register(router, ctx) {
  const { store } = ctx;

  router.add('GET', '/v1/projects/:slug/timeline', async ({ params, query }) => {
    const limit = intQuery(query, 'limit', 100, 1, 1000);
    return { entries: await store.newest(params.slug, { limit }) };
  });

  router.add('GET', '/v1/changes', async ({ query }) => {
    const since = Date.parse(query.get('since') ?? '');
    if (Number.isNaN(since)) throw badRequest('since must be a date-time.');
    const projects = [];
    for (const slug of await store.slugs()) {
      // A project whose timeline cannot be read safely is left out, not the whole answer.
      const entries = await store.newest(slug, { since }).catch((error) => {
        if (error instanceof HttpError) return [];
        throw error;
      });
      if (entries.length) projects.push({ project: slug, entries });
    }
    return { projects };
  });
}
