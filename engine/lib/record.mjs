// The client side of `record`: an AI client's hook reports an action to the
// running engine with the local token of the data root.
import http from 'node:http';
import fs from 'node:fs';
import { resolveRoot } from './locations.mjs';
import { tokenPath } from './setup.mjs';

export async function recordAction({ action, agent, client, project, file, tool, port, root = resolveRoot() }) {
  const token = fs.readFileSync(tokenPath(root), 'utf8').trim();
  const body = JSON.stringify({ action, agent, client: client ?? 'hook', project, file_id: file, tool: tool ?? action, pid: process.ppid });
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
    req.on('error', reject);
    req.end(body);
  });
}
