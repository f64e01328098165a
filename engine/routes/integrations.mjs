// AI client connections (recorded in the engine's own state only: the
// clients' settings files are never touched), token statistics from the
// briefs served, capture pause, pairing of browsers and the record endpoint
// that AI clients' hooks report to.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { HttpError, badRequest } from '../lib/http.mjs';
import { checkAgent, checkSlug, checkFileId } from '../lib/names.mjs';
import { homeFolder } from '../lib/locations.mjs';
import { intQuery } from '../lib/records.mjs';

const engineScript = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'quillanthorpe.mjs');

/** The clients, with the settings folder whose presence means installed. */
export const CLIENTS = {
  claude_code: { label: 'Claude Code', folder: (env) => path.join(homeFolder(env), '.claude'), capture: true },
  codex: { label: 'Codex', folder: (env) => path.join(homeFolder(env), '.codex'), capture: true },
  claude_desktop: { label: 'Claude Desktop', folder: (env) => path.join(env.APPDATA ?? path.join(homeFolder(env), '.config'), 'Claude'), capture: false },
  gemini_cli: { label: 'Gemini CLI', folder: (env) => path.join(homeFolder(env), '.gemini'), capture: true },
  vscode: { label: 'VS Code', folder: (env) => path.join(env.APPDATA ?? path.join(homeFolder(env), '.config'), 'Code'), capture: false },
};

function connection(client, stored, env) {
  const spec = CLIENTS[client];
  const registered = Boolean(stored);
  const hooks = registered && stored.hooks === true;
  return {
    client,
    label: spec.label,
    registered,
    script_exists: registered ? fs.existsSync(stored.script) : true,
    automatic_capture: registered && hooks && spec.capture,
    hooks,
    detected: fs.existsSync(spec.folder(env)),
    access: stored?.access ?? 'write',
  };
}

const restartText = (label) => `Restart ${label} so that it picks up Quillanthorpe.`;

function dayOf(iso) {
  return iso.slice(0, 10);
}

export default function register(router, ctx) {
  const env = process.env;

  router.add('GET', '/v1/connections', async () => {
    const { connections } = await ctx.state.read();
    return { connections: Object.keys(CLIENTS).map((client) => connection(client, connections[client], env)) };
  }, { needsRoot: false });

  router.add('POST', '/v1/connections/:client', async ({ params, body }) => {
    const spec = CLIENTS[params.client];
    if (!spec) throw new HttpError(404, 'not_found', 'No such AI client.');
    const hooks = body.hooks ?? true;
    const access = body.access ?? 'write';
    if (typeof hooks !== 'boolean') throw badRequest('hooks must be true or false.');
    if (access !== 'write' && access !== 'read') throw badRequest('access is write or read.');
    await ctx.state.update((state) => {
      state.connections[params.client] = { hooks, access, script: engineScript, connected: ctx.nowIso() };
    });
    const restart = restartText(spec.label);
    return {
      connected: true,
      client: params.client,
      restart,
      status: { label: spec.label, restart, hooks },
      notes: [`This engine records the connection only; ${spec.label}'s own settings were not changed.`],
      backups: [],
    };
  }, { needsRoot: false });

  router.add('DELETE', '/v1/connections/:client', async ({ params }) => {
    if (!CLIENTS[params.client]) throw new HttpError(404, 'not_found', 'No such AI client.');
    await ctx.state.update((state) => {
      delete state.connections[params.client];
    });
    return { connected: false, client: params.client };
  }, { needsRoot: false });

  router.add('GET', '/v1/stats/tokens', async ({ query }) => {
    const days = intQuery(query, 'days', 30, 1, 366);
    const today = Date.parse(`${dayOf(ctx.nowIso())}T00:00:00Z`);
    const first = dayOf(new Date(today - (days - 1) * 86400000).toISOString());
    const zero = () => ({ calls: 0, tokens_used: 0, tokens_full_read: 0, tokens_saved: 0 });
    const totals = zero();
    const byDay = {};
    const byProject = {};
    for (const brief of (await ctx.state.read()).briefs) {
      const day = dayOf(brief.ts);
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

  router.add('GET', '/v1/capture', async () => ctx.capture.state());

  router.add('POST', '/v1/capture', async ({ body }) => {
    if (typeof body.paused !== 'boolean') throw badRequest('paused must be true or false.');
    const minutes = body.minutes ?? 0;
    if (typeof minutes !== 'number' || !Number.isFinite(minutes) || minutes < 0 || minutes > 7 * 24 * 60) throw badRequest('minutes must be a number of minutes up to a week.');
    return ctx.capture.set(body.paused, minutes);
  });

  router.add('POST', '/v1/pair/code', async () => ctx.pairing.issue(ctx.ownOrigins()), { needsRoot: false });
  router.add('GET', '/v1/pair/devices', async () => ({ origins: ctx.ownOrigins(), devices: await ctx.pairing.devices() }), { needsRoot: false });
  router.add('DELETE', '/v1/pair/devices/:device', async ({ params }) => {
    await ctx.pairing.unpair(params.device);
    return { ok: true };
  }, { needsRoot: false });
  // Open to a browser that has no token yet: the one-time code is the proof.
  router.add('POST', '/v1/pair/redeem', async ({ body, origin }) => ctx.pairing.redeem(body.code, origin), { needsRoot: false });

  router.add('POST', '/v1/record', async ({ body }) => {
    const action = body.action;
    if (!['read', 'write', 'session'].includes(action)) throw badRequest('action is read, write or session.');
    const agent = checkAgent(body.agent, null);
    if (!agent) throw badRequest('agent is needed.');
    const client = checkAgent(body.client, 'hook');
    const tool = typeof body.tool === 'string' && /^[A-Za-z0-9_.:-]{1,64}$/.test(body.tool) ? body.tool : action;
    const project = body.project === undefined || body.project === '' ? undefined : checkSlug(body.project);
    const fileId = body.file_id === undefined || body.file_id === '' ? undefined : checkFileId(body.file_id);
    const pid = typeof body.pid === 'number' || typeof body.pid === 'string' ? body.pid : undefined;
    if (await ctx.capture.isPaused()) return { recorded: false };
    if (project && action !== 'read' && (await ctx.store.exists(project))) {
      const ending = action === 'session' && tool.includes('end');
      const event = action === 'write' ? 'edit' : ending ? 'session_end' : 'session_start';
      const verb = action === 'write' ? 'edited' : ending ? 'ended a session in' : 'started a session in';
      await ctx.store.note(project, agent, { id: fileId ?? 'PROJECT', event, text: `${agent} ${verb} ${fileId ?? project}` });
    }
    await ctx.record({ pid, tool, file_id: fileId, agent, project, action, client });
    return { recorded: true };
  });
}
