// The built web interface under /app/: its files, and index.html for every
// other route of the single-page application.
import fs from 'node:fs';
import path from 'node:path';
import { sendError, notFound } from './http.mjs';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
  '.wasm': 'application/wasm',
  '.map': 'application/json; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
};

async function fileIn(webDir, relative) {
  const base = path.resolve(webDir);
  const full = path.resolve(base, relative);
  if (full !== base && !full.startsWith(base + path.sep)) return null;
  try {
    const stat = await fs.promises.stat(full);
    return stat.isFile() ? full : null;
  } catch {
    return null;
  }
}

export async function serveApp(req, res, webDir, pathname) {
  let relative;
  try {
    relative = decodeURIComponent(pathname.slice('/app/'.length));
  } catch {
    return sendError(res, notFound('No such file.'));
  }
  if (relative.includes('\0') || relative.split(/[\\/]/).includes('..')) return sendError(res, notFound('No such file.'));
  let file = relative === '' ? null : await fileIn(webDir, relative);
  const last = relative.split('/').pop();
  if (!file && !/\.[A-Za-z0-9]+$/.test(last)) file = await fileIn(webDir, 'index.html');
  if (!file) return sendError(res, notFound('No such file.'));
  const type = TYPES[path.extname(file).toLowerCase()] ?? 'application/octet-stream';
  const isIndex = path.basename(file) === 'index.html';
  res.writeHead(200, {
    'content-type': type,
    'cache-control': isIndex ? 'no-cache' : 'public, max-age=3600',
    'x-content-type-options': 'nosniff',
    'referrer-policy': 'no-referrer',
  });
  if (req.method === 'HEAD') return res.end();
  fs.createReadStream(file).on('error', () => res.destroy()).pipe(res);
}
