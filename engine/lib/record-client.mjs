// The client side of `record`: an AI client's hook reports an action to the
// running engine with the local token of the data root. With --stdin the
// hook's own JSON payload (event name, tool, file path, working folder)
// fills in whatever the command line leaves out.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { resolveRoot } from './locations.mjs';
import { projectsDir, readToken } from './setup.mjs';
import { parseFrontMatter } from './frontmatter.mjs';

const WRITE_TOOLS = new Set(['Edit', 'Write', 'MultiEdit', 'NotebookEdit', 'apply_patch', 'write_file', 'replace']);
const READ_TOOLS = new Set(['Read', 'read_file', 'read_many_files']);

/** The project and file id of a path inside the projects folder, if it is one. */
function locate(root, target) {
  if (typeof target !== 'string' || target === '') return {};
  const relative = path.relative(path.resolve(projectsDir(root)), path.resolve(target));
  if (relative.startsWith('..') || path.isAbsolute(relative)) return {};
  const [slug, ...rest] = relative.split(path.sep);
  if (!/^[a-z0-9_]{1,64}$/.test(slug)) return {};
  if (!rest.length || !rest[rest.length - 1].endsWith('.md')) return { project: slug };
  let id = rest.join('/').replace(/\.md$/, '');
  try {
    const fields = parseFrontMatter(fs.readFileSync(target, 'utf8')).fields;
    if (typeof fields.id === 'string' && fields.id) id = fields.id;
  } catch {
    // a file that is gone keeps its path as id
  }
  return { project: slug, file: id };
}

/** What a hook payload says: {action, tool, project, file}, each when known. */
export function fromHookPayload(payload, root) {
  if (!payload || typeof payload !== 'object') return {};
  const event = String(payload.hook_event_name ?? '');
  const tool = typeof payload.tool_name === 'string' ? payload.tool_name : undefined;
  const place = { ...locate(root, payload.cwd), ...locate(root, payload.tool_input?.file_path ?? payload.tool_input?.path) };
  if (/^session.?start$/i.test(event)) return { action: 'session', tool: 'session_start', ...place };
  if (/^(session.?end|stop)$/i.test(event)) return { action: 'session', tool: 'session_end', ...place };
  if (tool && WRITE_TOOLS.has(tool)) return { action: 'write', tool, ...place };
  if (tool && READ_TOOLS.has(tool)) return { action: 'read', tool, ...place };
  return { tool, ...place };
}

export async function readStdinJson(stream = process.stdin) {
  let text = '';
  for await (const chunk of stream) text += chunk;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

async function requireToken(root) {
  const token = await readToken(root).catch(() => null);
  if (token) return token;
  throw new Error(`there is no engine token in ${root}; run init or start the engine first.`);
}

/** Reports one action to the engine on the port; rejects with a one-line reason. */
export async function recordAction({ action, agent, client, project, file, tool, port, root = resolveRoot(), payload }) {
  const hook = fromHookPayload(payload, root);
  const token = await requireToken(root);
  const chosen = action ?? hook.action;
  const body = JSON.stringify({
    action: chosen,
    agent,
    client: client ?? 'hook',
    project: project ?? hook.project,
    file_id: file ?? hook.file,
    tool: tool ?? hook.tool ?? chosen,
    pid: process.ppid,
  });
  return new Promise((resolve, reject) => {
    const req = http.request({
      host: '127.0.0.1',
      port,
      path: '/v1/record',
      method: 'POST',
      headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json', 'content-length': Buffer.byteLength(body) },
    }, (res) => {
      let text = '';
      res.setEncoding('utf8');
      res.on('data', (chunk) => { text += chunk; });
      res.on('end', () => {
        let answer = {};
        try { answer = JSON.parse(text); } catch { /* not JSON */ }
        if (res.statusCode >= 200 && res.statusCode < 300) resolve(answer);
        else reject(new Error(answer.message ?? `HTTP ${res.statusCode}`));
      });
    });
    req.on('error', (error) => {
      if (error.code === 'ECONNREFUSED') reject(new Error(`the Quillanthorpe engine is not running on 127.0.0.1:${port}.`));
      else reject(new Error(`the engine on 127.0.0.1:${port} did not answer (${error.code ?? error.message}).`));
    });
    req.end(body);
  });
}
