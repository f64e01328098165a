// The Windows tests' web server on this machine's loopback, which the programs
// under wine reach as https://localhost:<port>. It listens on free ports and
// writes them, once all are up, as one JSON line to standard output.
//   node test_server.mjs <certificate folder> <download folder>
// The certificate folder holds what tests/windows/support/make_certificates.sh
// makes. Servers:
//   https      a certificate for localhost from the test CA: the routes below
//   http       plain http: the same routes
//   wrongHost  a certificate from the test CA for another host name
//   untrusted  a certificate for localhost that no trusted CA signed
// Routes:
//   /ok                  200 with a short text
//   /accept              200 with the request's Accept header as the body
//   /redirect/<n>        n relative redirects in a row, then /ok
//   /redirect-to/<url>   one redirect to the percent-encoded address
//   /bytes/<n>           n bytes, with their Content-Length
//   /chunked/<n>         n bytes in chunks, with no Content-Length
//   /status/<code>       that status with an empty body
//   /download/<file>     the file from the download folder
import fs from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import path from 'node:path';

const [certificates, downloads] = process.argv.slice(2);
const read = (name) => fs.readFileSync(path.join(certificates, name));

function answer(request, response) {
  const url = new URL(request.url, 'http://localhost');
  const [, route, rest = ''] = url.pathname.match(/^\/([^/]*)\/?(.*)$/) ?? [];
  // With its length: wine's WinHTTP fails on an empty body sent in chunks.
  const text = (status, body, headers = {}) => {
    const length = Buffer.byteLength(body);
    response.writeHead(status, { 'Content-Type': 'text/plain', 'Content-Length': length, ...headers });
    response.end(body);
  };
  if (route === 'ok') return text(200, 'hello from the test server');
  if (route === 'accept') return text(200, request.headers.accept ?? '');
  if (route === 'redirect') {
    const left = Number(rest);
    return text(302, '', { Location: left > 1 ? `/redirect/${left - 1}` : '/ok' });
  }
  if (route === 'redirect-to') return text(302, '', { Location: decodeURIComponent(rest) });
  if (route === 'bytes') return text(200, Buffer.alloc(Number(rest), 'x'));
  if (route === 'chunked') {
    response.writeHead(200, { 'Content-Type': 'application/octet-stream' });
    const chunk = Buffer.alloc(1024, 'y');
    for (let left = Number(rest); left > 0; left -= chunk.length)
      response.write(chunk.subarray(0, Math.min(left, chunk.length)));
    return response.end();
  }
  if (route === 'status') return text(Number(rest), '');
  if (route === 'download') {
    const file = path.join(downloads, path.basename(rest));
    if (!fs.existsSync(file)) return text(404, 'no such file');
    response.writeHead(200, { 'Content-Type': 'application/octet-stream' });
    return fs.createReadStream(file).pipe(response);
  }
  return text(404, 'no such route');
}

function listen(server) {
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server.address().port)));
}

const tls = (name) => ({ key: read(`${name}.key`), cert: read(`${name}.crt`), minVersion: 'TLSv1.2' });
const ports = {
  https: await listen(https.createServer(tls('localhost'), answer)),
  http: await listen(http.createServer(answer)),
  wrongHost: await listen(https.createServer(tls('wrong-host'), answer)),
  untrusted: await listen(https.createServer(tls('untrusted'), answer)),
};
process.stdout.write(`${JSON.stringify(ports)}\n`);
