// The engine's HTTP server: loopback only, the Host and Origin checks, the
// bearer token on every /v1 request (checked before a request takes any of
// the bounded capacity, and before its body is read), the route table of
// the API and the built web interface under /app/.
import fs from 'node:fs';
import http from 'node:http';
import { createRouter } from './lib/router.mjs';
import { createLimiter } from './lib/limiter.mjs';
import { HttpError, Reply, sendError, sendJson, readJsonBody, checkBodyType } from './lib/http.mjs';
import { checkSlug, checkFileId, checkAgent } from './lib/names.mjs';
import { sameSecret } from './lib/token.mjs';
import { canSetUp, readToken, setupRoot } from './lib/setup.mjs';
import { createEventHub } from './lib/events.mjs';
import { serveApp } from './lib/static.mjs';
import { createContext } from './lib/context.mjs';
import { watchConnections } from './lib/sockets.mjs';
import { routeModules } from './routes/index.mjs';

const systemClock = { now: () => new Date() };
// Requests of the API served at once; more wait their turn, up to a bound
// in number and in time, then are answered 503.
const MAX_IN_FLIGHT = 64;
const MAX_WAITING = 4096;
const QUEUE_WAIT_MS = 30000;
// Paired browsers share a capacity of their own, so they cannot hold the local app's.
const MAX_DEVICE_IN_FLIGHT = 16;
const MAX_DEVICE_WAITING = 256;
// The pairing redeem step needs no token; it has a small capacity of its own,
// and its body is no more than a code.
const MAX_OPEN_IN_FLIGHT = 8;
const REDEEM_BODY_BYTES = 4096;
const MAX_LISTENERS = 64;
/**
 * bodyMs: a request body must have arrived in full this long after the
 * request did; headersMs: how long a connection may take to bring a
 * request's headers; maxUnproven: connections kept that have not shown a token.
 */
const LIMITS = { bodyMs: 10000, headersMs: 10000, maxUnproven: 1024 };

const validators = {
  slug: checkSlug,
  id: checkFileId,
  client: (value) => {
    if (!/^[a-z_]{1,32}$/.test(value)) throw new HttpError(404, 'not_found', 'No such AI client.');
  },
  device: (value) => {
    if (!/^[A-Za-z0-9_-]{1,64}$/.test(value)) throw new HttpError(404, 'not_found', 'No such device.');
  },
};

// A token file that cannot be read is no token: the engine then answers 401.
const loadToken = (root) => readToken(root).catch(() => null);

function bearer(req) {
  const header = req.headers.authorization;
  if (typeof header !== 'string') return null;
  const match = /^Bearer\s+(.+)$/i.exec(header.trim());
  return match ? match[1].trim() : null;
}

/**
 * Makes the engine server. Options: root (data root), port (0 for any),
 * webDir (built interface), clock ({now}), heartbeatMs, log (one line),
 * env (the environment whose user folder holds the AI clients' settings),
 * limits (any of LIMITS), reached (an async function called at the named
 * steps of every change, for tests that stop the engine there).
 * Resolves when listening with {server, port, url, close, ctx, connections}.
 */
export async function startEngine({ root, port = 47821, webDir, clock = systemClock, heartbeatMs = 15000, log = console.log, env = process.env, limits: chosen = {}, reached }) {
  const limits = { ...LIMITS, ...chosen };
  if (canSetUp(root)) await setupRoot(root);
  let token = await loadToken(root);
  let listeningPort = port;
  const ownOrigins = () => [`http://127.0.0.1:${listeningPort}`, `http://localhost:${listeningPort}`];
  const hub = createEventHub({ heartbeatMs, log });
  const ctx = await createContext({ root, clock, hub, log, env, reached, heldToken: () => token, ownOrigins });
  const router = createRouter(validators);
  for (const register of routeModules) register(router, ctx);

  async function currentToken() {
    if (token === null && canSetUp(root)) {
      await setupRoot(root);
      token = await loadToken(root);
    }
    return token;
  }

  function checkHost(req) {
    const host = (req.headers.host ?? '').toLowerCase();
    if (host !== `127.0.0.1:${listeningPort}` && host !== `localhost:${listeningPort}`) {
      throw new HttpError(403, 'forbidden', 'This engine answers only to 127.0.0.1 and localhost.');
    }
  }

  async function originAllowed(origin) {
    if (origin === undefined) return true;
    if (ownOrigins().includes(origin)) return true;
    return ctx.pairing.isPairedOrigin(origin);
  }

  async function authorise(req, url, origin) {
    const expected = await currentToken();
    const given = url.pathname === '/v1/events' ? (url.searchParams.get('token') ?? bearer(req)) : bearer(req);
    if (given && expected && sameSecret(given, expected)) return { device: null };
    if (given) {
      const device = await ctx.pairing.deviceForToken(given);
      if (device && (origin === undefined || origin === device.origin)) return { device };
    }
    throw new HttpError(401, 'unauthorized', 'A valid engine token is needed.');
  }

  function corsHeaders(origin) {
    if (origin === undefined || ownOrigins().includes(origin)) return {};
    return { 'access-control-allow-origin': origin, vary: 'Origin' };
  }

  const limiter = createLimiter({ max: MAX_IN_FLIGHT, maxWaiting: MAX_WAITING, waitMs: QUEUE_WAIT_MS });
  const deviceLimiter = createLimiter({ max: MAX_DEVICE_IN_FLIGHT, maxWaiting: MAX_DEVICE_WAITING, waitMs: QUEUE_WAIT_MS });
  const openLimiter = createLimiter({ max: MAX_OPEN_IN_FLIGHT, maxWaiting: 0, waitMs: 0 });

  const server = http.createServer((req, res) => {
    handle(req, res);
  });
  const connections = watchConnections(server, limits);

  async function handleApi(req, res, url, origin, arrived) {
    if (req.method === 'OPTIONS') {
      res.writeHead(204, {
        ...corsHeaders(origin),
        'access-control-allow-methods': 'GET, POST, PATCH, DELETE',
        'access-control-allow-headers': 'authorization, content-type, x-quillanthorpe-agent, x-quillanthorpe-client',
        'access-control-max-age': '600',
      });
      return res.end();
    }
    // The token is checked before a request takes any capacity, so callers
    // without it cannot crowd out those that have it.
    const open = url.pathname === '/v1/pair/redeem';
    const caller = open ? { device: null } : await authorise(req, url, origin);
    if (!open) connections.prove(req.socket);
    if (url.pathname === '/v1/events' && req.method === 'GET') {
      if (hub.size >= MAX_LISTENERS) throw new HttpError(429, 'rate_limited', 'Too many event streams are open.');
      connections.stream(req.socket);
      return hub.open(req, res);
    }
    const found = router.resolve(req.method, url.pathname);
    if (!found) throw new HttpError(404, 'not_found', 'No such endpoint.');
    const { route, params } = found;
    if (caller.device && route.options.localOnly) {
      throw new HttpError(403, 'forbidden', 'Only this PC can pair browsers.');
    }
    // While the data folder is gone nothing writes: a write would make a new,
    // empty root in its place (and with it a token the shell does not hold).
    const writes = req.method !== 'GET' && req.method !== 'HEAD';
    if ((route.options.needsRoot !== false || writes) && !fs.existsSync(root)) {
      throw new HttpError(503, 'drive_missing', ctx.driveMissingText());
    }
    // The body arrives before the request takes a place, so a slow one holds
    // none; its time runs from the request's arrival.
    let body = {};
    if (['POST', 'PATCH', 'PUT', 'DELETE'].includes(req.method)) {
      body = await readJsonBody(req, { limit: open ? REDEEM_BODY_BYTES : undefined, timeoutMs: arrived + limits.bodyMs - Date.now() });
    } else {
      checkBodyType(req);
    }
    const run = () => answer(req, res, route, params, url, origin, caller, body);
    // Health is what tells the interface the engine is there: never held back for load.
    if (url.pathname === '/v1/health') return run();
    return (open ? openLimiter : caller.device ? deviceLimiter : limiter).run(run);
  }

  async function answer(req, res, route, params, url, origin, caller, body) {
    const actor = {
      // Without an agent header the caller is the person at this PC, whom the
      // interface shows as "You".
      agent: checkAgent(req.headers['x-quillanthorpe-agent'], 'you'),
      client: 'rest',
      viaClient: typeof req.headers['x-quillanthorpe-client'] === 'string' ? req.headers['x-quillanthorpe-client'] : null,
      device: caller.device,
    };
    const answer = await route.handler({ params, query: url.searchParams, body, actor, req, origin });
    const reply = answer instanceof Reply ? answer : new Reply(200, answer ?? {});
    sendJson(res, reply.status, reply.body, corsHeaders(origin));
  }

  async function handle(req, res) {
    const started = Date.now();
    let url;
    // The path only: the event stream carries the token in its query.
    res.on('finish', () => log(`${req.method} ${url?.pathname ?? '?'} ${res.statusCode} ${Date.now() - started}ms`));
    try {
      url = new URL(req.url ?? '/', 'http://127.0.0.1');
      checkHost(req);
      const origin = req.headers.origin;
      const isRedeem = url.pathname === '/v1/pair/redeem';
      if (!isRedeem && !(await originAllowed(origin))) {
        throw new HttpError(403, 'forbidden', 'Requests from this origin are not allowed.');
      }
      if (url.pathname === '/v1' || url.pathname.startsWith('/v1/')) {
        await handleApi(req, res, url, origin, started);
      } else if (url.pathname === '/' || url.pathname === '/app') {
        res.writeHead(302, { location: '/app/' });
        res.end();
      } else if (url.pathname.startsWith('/app/') && (req.method === 'GET' || req.method === 'HEAD')) {
        await serveApp(req, res, webDir, url.pathname);
      } else {
        throw new HttpError(404, 'not_found', 'No such page.');
      }
    } catch (error) {
      if (!(error instanceof HttpError)) log(`error: ${req.method} ${url?.pathname}: ${error.stack ?? error}`);
      sendError(res, error);
    }
  }

  server.headersTimeout = 20000;
  server.keepAliveTimeout = limits.headersMs;
  server.requestTimeout = 0;
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      server.off('error', reject);
      resolve();
    });
  });
  listeningPort = server.address().port;
  log(`Quillanthorpe engine listening on http://127.0.0.1:${listeningPort} (root ${root})`);

  async function close() {
    hub.closeAll();
    await ctx.close?.();
    await new Promise((resolve) => {
      server.close(() => resolve());
      server.closeAllConnections?.();
    });
  }

  return { server, port: listeningPort, url: `http://127.0.0.1:${listeningPort}`, close, ctx, connections };
}
