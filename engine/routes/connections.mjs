// AI client connections. The engine records a connection in its own state
// only: it never writes another program's settings files.
import { HttpError, badRequest } from '../lib/http.mjs';
import { CLIENTS, connection, engineScript } from '../lib/clients.mjs';

function clientSpec(client) {
  const spec = CLIENTS[client];
  if (!spec) throw new HttpError(404, 'not_found', 'No such AI client.');
  return spec;
}

export default function register(router, ctx) {
  router.add('GET', '/v1/connections', async () => {
    const { connections } = await ctx.state.read();
    return { connections: Object.keys(CLIENTS).map((client) => connection(client, connections[client], ctx.env)) };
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
