import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiError, EngineClient, OFFLINE_MESSAGE, qs } from './client';

interface Sent {
  method: string;
  url: string;
  headers: Record<string, string>;
  body: string | undefined;
}

type Answer = { status?: number; body?: string } | Error;

/** A fetch that records each request and answers from a function of the request. */
function fakeFetch(answer: (sent: Sent, index: number) => Answer = () => ({ body: '{}' })) {
  const sent: Sent[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      const request: Sent = {
        method: init.method ?? 'GET',
        url,
        headers: { ...(init.headers as Record<string, string>) },
        body: init.body as string | undefined,
      };
      sent.push(request);
      const reply = answer(request, sent.length - 1);
      if (reply instanceof Error) throw reply;
      return new Response(reply.body ?? null, { status: reply.status ?? 200 });
    }),
  );
  return sent;
}

afterEach(() => {
  vi.unstubAllGlobals();
});

const client = (token: string | null = 'tok') => new EngineClient('http://engine/v1/', () => token);

async function failure(promise: Promise<unknown>): Promise<ApiError> {
  const error = await promise.then(
    () => null,
    (caught: unknown) => caught,
  );
  expect(error).toBeInstanceOf(ApiError);
  return error as ApiError;
}

describe('EngineClient requests', () => {
  it('drops one trailing slash of the base and sends the bearer token', async () => {
    const sent = fakeFetch();
    const api = client('abc');
    expect(api.base).toBe('http://engine/v1');
    expect(api.mode).toBe('engine');
    await api.health();
    expect(sent[0]).toEqual({ method: 'GET', url: 'http://engine/v1/health', headers: { authorization: 'Bearer abc' }, body: undefined });
  });

  it('sends no authorization header at all without a token', async () => {
    const sent = fakeFetch();
    await client(null).health();
    expect(sent[0]?.headers).toEqual({});
  });

  // [call, method, url after the base, JSON body or undefined]
  const table: [string, (api: EngineClient) => Promise<unknown>, string, string, unknown][] = [
    ['doctor', (api) => api.doctor(false), 'GET', '/doctor', undefined],
    ['doctor fix', (api) => api.doctor(true), 'POST', '/doctor/fix', undefined],
    ['createProject', (api) => api.createProject({ title: 'A b' }), 'POST', '/projects', { title: 'A b' }],
    ['createProject full', (api) => api.createProject({ title: 'A', goal: 'g', plan: 'p' }), 'POST', '/projects', { title: 'A', goal: 'g', plan: 'p' }],
    ['read', (api) => api.read('de mo', 'a/b'), 'GET', '/projects/de%20mo/files/a%2Fb?part=summary', undefined],
    ['read full', (api) => api.read('demo', 'PLAN', 'full'), 'GET', '/projects/demo/files/PLAN?part=full', undefined],
    ['writeFile', (api) => api.writeFile('demo', { path: 'x.md', content: 'c', base_version: 'v' }), 'POST', '/projects/demo/files', { path: 'x.md', content: 'c', base_version: 'v' }],
    ['related', (api) => api.related('demo', 'T 1'), 'GET', '/projects/demo/related/T%201', undefined],
    ['timeline', (api) => api.timeline('demo', 60), 'GET', '/projects/demo/timeline?limit=60', undefined],
    ['changes', (api) => api.changes('2026-01-01T10:00:00+01:00'), 'GET', '/changes?since=2026-01-01T10%3A00%3A00%2B01%3A00', undefined],
    ['updateTask', (api) => api.updateTask('demo', 'T1', { base_version: 'v', status: 'done', reason: 'r' }), 'PATCH', '/projects/demo/tasks/T1', { base_version: 'v', status: 'done', reason: 'r' }],
    ['startTask', (api) => api.startTask('demo', 'T1'), 'POST', '/projects/demo/tasks/T1/start', {}],
    ['finishTask', (api) => api.finishTask('demo', 'T1', { how_built: 'h', why: 'w' }), 'POST', '/projects/demo/tasks/T1/finish', { how_built: 'h', why: 'w' }],
    ['brief', (api) => api.brief('demo', 4000, true), 'GET', '/projects/demo/brief?budget=4000&preview=1', undefined],
    ['brief without preview', (api) => api.brief('demo', 4000, false), 'GET', '/projects/demo/brief?budget=4000', undefined],
    ['hygiene', (api) => api.hygiene('demo'), 'GET', '/projects/demo/health', undefined],
    ['hygieneFix', (api) => api.hygieneFix('demo'), 'POST', '/projects/demo/health/fix', {}],
    ['archive', (api) => api.archive('demo', 'D1', 'superseded'), 'POST', '/projects/demo/archive', { file_id: 'D1', reason: 'superseded' }],
    ['connect defaults', (api) => api.connect('claude_code'), 'POST', '/connections/claude_code', { hooks: true, access: 'write' }],
    ['connect read', (api) => api.connect('codex', { access: 'read' }), 'POST', '/connections/codex', { hooks: true, access: 'read' }],
    ['disconnect', (api) => api.disconnect('vscode'), 'DELETE', '/connections/vscode', undefined],
    ['stats', (api) => api.stats(14), 'GET', '/stats/tokens?days=14', undefined],
    ['capture', (api) => api.capture(), 'GET', '/capture', undefined],
    ['pause', (api) => api.setCapture(true, 60), 'POST', '/capture', { paused: true, minutes: 60 }],
    ['resume', (api) => api.setCapture(false), 'POST', '/capture', { paused: false }],
    ['pause with 0 minutes', (api) => api.setCapture(true, 0), 'POST', '/capture', { paused: true }],
    ['pairCode', (api) => api.pairCode(), 'POST', '/pair/code', undefined],
    ['pairDevices', (api) => api.pairDevices(), 'GET', '/pair/devices', undefined],
    ['unpair', (api) => api.unpair('d/1'), 'DELETE', '/pair/devices/d%2F1', undefined],
    ['backupPlan', (api) => api.backupPlan(), 'GET', '/backup/plan', undefined],
    ['backup', (api) => api.backup(['a', 'b']), 'POST', '/backup', { projects: ['a', 'b'], confirm: true }],
  ];

  it.each(table)('%s', async (_name, run, method, path, body) => {
    const sent = fakeFetch();
    await run(client());
    const request = sent[0] as Sent;
    expect(request.method).toBe(method);
    expect(request.url).toBe(`http://engine/v1${path}`);
    if (body === undefined) {
      expect(request.body).toBeUndefined();
      expect(request.headers['content-type']).toBeUndefined();
    } else {
      expect(JSON.parse(request.body as string)).toEqual(body);
      expect(request.headers['content-type']).toBe('application/json');
    }
  });

  it('picks the listed member out of projects, connections and search', async () => {
    const sent = fakeFetch(() => ({
      body: JSON.stringify({ projects: [{ slug: 'a' }], connections: [{ client: 'codex' }], results: [{ id: 'x' }] }),
    }));
    const api = client();
    expect(await api.projects()).toEqual([{ slug: 'a' }]);
    expect(await api.connections()).toEqual([{ client: 'codex' }]);
    expect(await api.search('a&b c')).toEqual([{ id: 'x' }]);
    expect(sent[2]?.url).toBe('http://engine/v1/search?q=a%26b%20c&limit=20');
  });

  it('resolves an empty success with null, and a picking method then fails with a plain error', async () => {
    fakeFetch(() => ({ status: 204 }));
    expect(await client().health()).toBeNull();
    const error = await client().projects().catch((caught: unknown) => caught);
    expect(error).toBeInstanceOf(Error);
    expect(error).not.toBeInstanceOf(ApiError);
  });

  it('builds the event-stream address with the current token', () => {
    let token: string | null = 'a b+c';
    const api = new EngineClient('http://engine/v1', () => token);
    expect(api.eventsUrl()).toBe('http://engine/v1/events?token=a%20b%2Bc');
    token = null;
    expect(api.eventsUrl()).toBe('http://engine/v1/events?token=');
  });
});

describe('qs', () => {
  it('keeps 0 and false, drops undefined and empty texts, encodes values only', () => {
    expect(qs({ a: 0, b: false, c: undefined, d: '', 'e f': 'x y' })).toBe('?a=0&b=false&e f=x%20y');
    expect(qs({ a: undefined })).toBe('');
  });
});

describe('EngineClient errors', () => {
  it('maps no answer to engine_offline', async () => {
    fakeFetch(() => new TypeError('Failed to fetch'));
    const error = await failure(client().health());
    expect([error.code, error.status, error.message, error.data]).toEqual(['engine_offline', 0, OFFLINE_MESSAGE, {}]);
  });

  it.each([
    ['engine error body', 500, '{"error":"drive_missing","message":"Drive S: is gone"}', 'drive_missing', 'Drive S: is gone'],
    ['body that is not JSON', 502, '<html>bad gateway</html>', 'internal', 'HTTP 502'],
    ['JSON without error key', 400, '{"message":"nope"}', 'internal', 'nope'],
    ['empty body', 401, '', 'internal', 'HTTP 401'],
  ])('%s', async (_name, status, body, code, message) => {
    fakeFetch(() => ({ status, body }));
    const error = await failure(client().health());
    expect([error.code, error.status, error.message]).toEqual([code, status, message]);
    expect(error.data).toEqual(body.startsWith('{') ? JSON.parse(body) : {});
  });

  it('exposes conflict only for the conflict code', async () => {
    const body = { error: 'conflict', message: 'changed', current_text: 'now', current_version: 'v2' };
    fakeFetch(() => ({ status: 409, body: JSON.stringify(body) }));
    expect((await failure(client().writeFile('d', { path: 'p', content: 'c', base_version: 'v1' }))).conflict).toEqual(body);
    fakeFetch(() => ({ status: 400, body: JSON.stringify({ ...body, error: 'invalid' }) }));
    expect((await failure(client().writeFile('d', { path: 'p', content: 'c', base_version: 'v1' }))).conflict).toBeNull();
  });
});

describe('paged lists', () => {
  /** An engine holding `total` index entries, answering pages of `limit` with a numeric cursor. */
  function pagedIndex(total: number) {
    return fakeFetch((request) => {
      const url = new URL(request.url);
      const limit = Number(url.searchParams.get('limit'));
      const start = Number(url.searchParams.get('cursor') ?? 0);
      const end = Math.min(total, start + limit);
      const files = Array.from({ length: end - start }, (_, i) => ({ id: `F${start + i}` }));
      // Like many engines, the last full page still carries a cursor.
      return { body: JSON.stringify({ files, next_cursor: end < total || end - start === limit ? String(end) : null }) };
    });
  }

  it('reads the first page with the filter, detail and limit, then follows the cursor', async () => {
    const sent = pagedIndex(200);
    const files = await client().index('demo', { type: 'task' });
    expect(files).toHaveLength(200);
    expect(sent.map((request) => request.url.replace('http://engine/v1', ''))).toEqual([
      '/projects/demo/index?type=task&detail=1&limit=200',
      '/projects/demo/index?type=task&detail=1&limit=200&cursor=200',
    ]);
  });

  it('stops after 200 pages with the first 40,000 entries', async () => {
    const sent = pagedIndex(40_500);
    const files = await client().index('demo');
    expect(sent).toHaveLength(200);
    expect(files).toHaveLength(40_000);
    expect(files[39_999]).toEqual({ id: 'F39999' });
  });

  it('shows the items so far after each page but the last, and asks no further page once stopped', async () => {
    const sent = pagedIndex(450);
    const seen: number[] = [];
    expect(await client().index('demo', {}, { onPage: (items) => seen.push(items.length) })).toHaveLength(450);
    expect(seen).toEqual([200, 400]);

    sent.length = 0;
    const stop = new AbortController();
    const stopped = client().index('demo', {}, { onPage: () => stop.abort(new Error('left the map')) , signal: stop.signal });
    await expect(stopped).rejects.toThrow('left the map');
    expect(sent).toHaveLength(1);
  });

  it('rejects the whole list when a later page fails', async () => {
    fakeFetch((_request, index) =>
      index === 0 ? { body: '{"files":[{"id":"a"}],"next_cursor":"x"}' } : { status: 500, body: '{"error":"boom","message":"m"}' },
    );
    expect((await failure(client().index('demo'))).code).toBe('boom');
  });

  it('treats a missing list as empty and a missing cursor as the end', async () => {
    const sent = fakeFetch(() => ({ body: '{}' }));
    expect(await client().index('demo')).toEqual([]);
    expect(sent).toHaveLength(1);
  });
});
