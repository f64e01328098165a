// AI client connections. The engine records a connection in its own state
// only: it never writes another program's settings files.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { HttpError, badRequest } from '../lib/http.mjs';
import { homeFolder } from '../lib/locations.mjs';

const engineScript = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'quillanthorpe.mjs');
const appData = (env) => env.APPDATA ?? path.join(homeFolder(env), '.config');

/** The clients, with the settings folder whose presence means installed. */
const CLIENTS = {
  claude_code: { label: 'Claude Code', folder: (env) => path.join(homeFolder(env), '.claude'), capture: true },
  codex: { label: 'Codex', folder: (env) => path.join(homeFolder(env), '.codex'), capture: true },
  claude_desktop: { label: 'Claude Desktop', folder: (env) => path.join(appData(env), 'Claude'), capture: false },
  gemini_cli: { label: 'Gemini CLI', folder: (env) => path.join(homeFolder(env), '.gemini'), capture: true },
  vscode: { label: 'VS Code', folder: (env) => path.join(appData(env), 'Code'), capture: false },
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

function clientSpec(client) {
  const spec = CLIENTS[client];
  if (!spec) throw new HttpError(404, 'not_found', 'No such AI client.');
  return spec;
}

export default function register(router, ctx) {
  router.add('GET', '/v1/connections', async () => {
    const { connections } = await ctx.state.read();
    return { connections: Object.keys(CLIENTS).map((client) => connection(client, connections[client], process.env)) };
  }, { needsRoot: false });

  router.add('POST', '/v1/connections/:client', async ({ params, body }) => {
    const spec = clientSpec(params.client);
    const hooks = body.hooks ?? true;
    const access = body.access ?? 'write';
    if (typeof hooks !== 'boolean') throw badRequest('hooks must be true or false.');
    if (access !== 'write' && access !== 'read') throw badRequest('access is write or read.');
    await ctx.state.update((state) => {
      state.connections[params.client] = { hooks, access, script: engineScript, connected: ctx.nowIso() };
    });
    const restart = `Restart ${spec.label} so that it picks up Quillanthorpe.`;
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
    clientSpec(params.client);
    await ctx.state.update((state) => {
      delete state.connections[params.client];
    });
    return { connected: false, client: params.client };
  }, { needsRoot: false });
}
