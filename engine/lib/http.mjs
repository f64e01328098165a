// Small HTTP helpers shared by every route: the one error type, the JSON and
// error writers, and the request-body reader with its type and size checks.

export class HttpError extends Error {
  constructor(status, code, message, extra = {}) {
    super(message);
    this.status = status;
    this.code = code;
    this.extra = extra;
  }
}

/** An answer with another status than 200. */
export class Reply {
  constructor(status, body) {
    this.status = status;
    this.body = body;
  }
}

export const badRequest = (message) => new HttpError(400, 'bad_request', message);
export const notFound = (message) => new HttpError(404, 'not_found', message);
export const forbidden = (message) => new HttpError(403, 'forbidden', message);

export function sendJson(res, status, value, headers = {}) {
  const body = JSON.stringify(value);
  res.writeHead(status, {
    'content-type': 'application/json; charset=utf-8',
    'content-length': Buffer.byteLength(body),
    'cache-control': 'no-store',
    ...headers,
  });
  res.end(body);
}

export function sendError(res, error) {
  if (res.headersSent) {
    res.destroy();
    return;
  }
  const known = error instanceof HttpError;
  const status = known ? error.status : 500;
  const body = known
    ? { error: error.code, message: error.message, ...error.extra }
    : { error: 'internal', message: 'The engine failed to answer this request.' };
  // An answer given before the request body was read in full ends the
  // connection, so an unread body cannot keep it open.
  const unread = res.req && !res.req.complete;
  sendJson(res, status, body, unread ? { connection: 'close' } : {});
}

const MAX_BODY_BYTES = 1024 * 1024;

function isJsonType(value) {
  if (!value) return false;
  const type = value.split(';')[0].trim().toLowerCase();
  return type === 'application/json';
}

function hasBody(req) {
  if (req.headers['transfer-encoding']) return true;
  const length = req.headers['content-length'];
  return length !== undefined && length !== '0';
}

/** The chunks of a request body, refused when above the limit or not in full within the time. */
function readChunks(req, limit, timeoutMs) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    const finish = (error) => {
      clearTimeout(timer);
      req.off('data', onData);
      req.off('end', onEnd);
      req.off('error', finish);
      req.off('aborted', onAborted);
      if (error) reject(error);
      else resolve(chunks);
    };
    const onData = (chunk) => {
      size += chunk.length;
      if (size > limit) finish(new HttpError(413, 'too_large', 'The request body is too large.'));
      else chunks.push(chunk);
    };
    const onEnd = () => finish(null);
    const onAborted = () => finish(new HttpError(400, 'bad_request', 'The request was cut off.'));
    const timer = setTimeout(() => finish(new HttpError(408, 'timeout', 'The request body did not arrive in time.')), timeoutMs);
    req.on('data', onData);
    req.on('end', onEnd);
    req.on('error', finish);
    req.on('aborted', onAborted);
  });
}

/**
 * Reads a JSON request body. A request without a body gives an empty object;
 * a body of any other type than application/json, a body above the size
 * limit, one that takes longer than timeoutMs to arrive and a body that is
 * not a JSON object are refused.
 */
export async function readJsonBody(req, { limit = MAX_BODY_BYTES, timeoutMs = 10000 } = {}) {
  if (!hasBody(req)) return {};
  if (!isJsonType(req.headers['content-type'])) {
    throw new HttpError(415, 'unsupported_media_type', 'Request bodies must be application/json.');
  }
  const declared = Number(req.headers['content-length']);
  if (Number.isFinite(declared) && declared > limit) {
    throw new HttpError(413, 'too_large', 'The request body is too large.');
  }
  const chunks = await readChunks(req, limit, timeoutMs);
  const text = Buffer.concat(chunks).toString('utf8');
  if (text.trim() === '') return {};
  let value;
  try {
    value = JSON.parse(text);
  } catch {
    throw badRequest('The request body is not valid JSON.');
  }
  if (value === null || typeof value !== 'object' || Array.isArray(value)) {
    throw badRequest('The request body must be a JSON object.');
  }
  return value;
}

/** Refuses a body of another type than JSON on an endpoint that takes none. */
export function checkBodyType(req) {
  if (hasBody(req) && !isJsonType(req.headers['content-type'])) {
    throw new HttpError(415, 'unsupported_media_type', 'Request bodies must be application/json.');
  }
}
