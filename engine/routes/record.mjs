// What AI clients' hooks report (through `quillanthorpe.mjs record`): a read,
// a write, or a session's start or end. It goes on the event stream with the
// agent and client, and writes and sessions go into the project's timeline.
// Nothing is recorded while capture is paused.
import { badRequest } from '../lib/http.mjs';
import { checkAgent, checkSlug, checkFileId } from '../lib/names.mjs';

/** The timeline entry of a write or a session; its text names the file or the project. */
async function timelineEntry(store, action, tool, project, fileId) {
  const ending = action === 'session' && tool.includes('end');
  const event = action === 'write' ? 'edit' : ending ? 'session_end' : 'session_start';
  const id = fileId ?? 'PROJECT';
  const file = (await store.lookup(project)).get(id);
  return { id, event, text: file?.title ?? id };
}

export default function register(router, ctx) {
  router.add('POST', '/v1/record', async ({ body }) => {
    const { action } = body;
    if (!['read', 'write', 'session'].includes(action)) throw badRequest('action is read, write or session.');
    const agent = checkAgent(body.agent, null);
    if (!agent) throw badRequest('agent is needed.');
    const client = checkAgent(body.client, 'hook');
    const tool = typeof body.tool === 'string' && /^[A-Za-z0-9_.:-]{1,64}$/.test(body.tool) ? body.tool : action;
    const project = body.project === undefined || body.project === '' ? undefined : checkSlug(body.project);
    const fileId = body.file_id === undefined || body.file_id === '' ? undefined : checkFileId(body.file_id);
    const pid = typeof body.pid === 'number' || typeof body.pid === 'string' ? body.pid : undefined;
    if (project) await ctx.store.requireProject(project);
    if (await ctx.capture.isPaused()) return { recorded: false };
    if (project && action !== 'read') {
      await ctx.store.note(project, agent, await timelineEntry(ctx.store, action, tool, project, fileId));
    }
    await ctx.record({ pid, tool, file_id: fileId, agent, project, action, client });
    return { recorded: true };
  });
}
