// The local access token: made once by set-up, kept in the root's hidden
// folder readable only by the user, compared in constant time.
import crypto from 'node:crypto';

const TOKEN_PREFIX = 'qt_';

export function newToken() {
  return TOKEN_PREFIX + crypto.randomBytes(32).toString('base64url');
}

const digest = (text) => crypto.createHash('sha256').update(text, 'utf8').digest();

/** Constant-time equality of two texts (compared as equal-length digests). */
export function sameSecret(given, expected) {
  if (typeof given !== 'string' || typeof expected !== 'string' || expected === '') return false;
  return crypto.timingSafeEqual(digest(given), digest(expected));
}

export function hashSecret(text) {
  return digest(text).toString('hex');
}
