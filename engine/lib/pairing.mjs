// Pairing a browser: one-time codes that expire within minutes, redeemed
// for a device token bound to the browser's origin. Codes live in memory
// only; devices are kept (with a hash of their token) in the engine state.
import crypto from 'node:crypto';
import { HttpError } from './http.mjs';
import { hashSecret, newToken } from './token.mjs';

const CODE_ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';
const CODE_LIFETIME_MS = 5 * 60 * 1000;
const MAX_FAILURES = 5;
const FAILURE_WINDOW_MS = 60 * 1000;
// Origins whose wrong codes are counted at once; past this, the oldest count goes.
export const MAX_COUNTED_ORIGINS = 4096;

function newCode() {
  let code = '';
  for (const byte of crypto.randomBytes(8)) code += CODE_ALPHABET[byte % CODE_ALPHABET.length];
  return code;
}

export function createPairing({ state, clock }) {
  const codes = new Map();
  // Wrong codes per origin, so one page cannot lock out another: origin ->
  // {count, since}, where since is the first wrong code of its window. The
  // map keeps the order in which the windows began, so the ones that ended
  // are always at its front.
  const failures = new Map();

  function wrongCodes(origin, now) {
    for (const [counted, entry] of failures) {
      if (now - entry.since < FAILURE_WINDOW_MS) break;
      failures.delete(counted);
    }
    return failures.get(origin)?.count ?? 0;
  }

  function countWrongCode(origin, now) {
    const entry = failures.get(origin);
    if (entry) {
      entry.count += 1;
      return;
    }
    failures.set(origin, { count: 1, since: now });
    if (failures.size > MAX_COUNTED_ORIGINS) failures.delete(failures.keys().next().value);
  }

  function issue(origins) {
    const now = clock.now().getTime();
    for (const [code, entry] of codes) if (entry.expires <= now) codes.delete(code);
    const code = newCode();
    codes.set(code, { expires: now + CODE_LIFETIME_MS });
    return {
      display: `${code.slice(0, 4)}-${code.slice(4)}`,
      expires_at: new Date(now + CODE_LIFETIME_MS).toISOString(),
      origins,
    };
  }

  /**
   * Trades a code for a device token. A request that names no origin or
   * carries no code is refused before it counts as a wrong code.
   */
  async function redeem(given, origin) {
    const now = clock.now().getTime();
    if (typeof origin !== 'string' || !/^https?:\/\/[^/\s]+$/.test(origin)) {
      throw new HttpError(400, 'bad_request', 'Pairing needs the browser origin.');
    }
    const code = typeof given === 'string' ? given.toUpperCase().replace(/[^A-Z0-9]/g, '') : '';
    if (code === '') throw new HttpError(400, 'bad_request', 'Send the pairing code as JSON: {"code": "…"}.');
    if (wrongCodes(origin, now) >= MAX_FAILURES) {
      throw new HttpError(429, 'rate_limited', 'Too many wrong codes. Wait a minute, then try again.');
    }
    if (!(codes.get(code)?.expires > now)) {
      countWrongCode(origin, now);
      throw new HttpError(403, 'forbidden', 'That code is wrong, used or expired.');
    }
    codes.delete(code);
    const token = newToken();
    const device = { id: crypto.randomBytes(9).toString('base64url'), origin, created: new Date(now).toISOString(), token_hash: hashSecret(token) };
    await state.update((s) => {
      s.devices.push(device);
    });
    return { token, device: publicDevice(device) };
  }

  const publicDevice = ({ id, origin, created }) => ({ id, origin, created });

  async function devices() {
    return (await state.read()).devices.map(publicDevice);
  }

  async function unpair(id) {
    const removed = await state.update((s) => {
      const before = s.devices.length;
      s.devices = s.devices.filter((device) => device.id !== id);
      return before !== s.devices.length;
    });
    if (!removed) throw new HttpError(404, 'not_found', 'No such paired browser.');
  }

  async function isPairedOrigin(origin) {
    return (await state.read()).devices.some((device) => device.origin === origin);
  }

  async function deviceForToken(token) {
    const hash = hashSecret(token);
    const found = (await state.read()).devices.find((device) => device.token_hash?.length === 64 &&
      crypto.timingSafeEqual(Buffer.from(device.token_hash, 'hex'), Buffer.from(hash, 'hex')));
    return found ? publicDevice(found) : null;
  }

  return { issue, redeem, devices, unpair, isPairedOrigin, deviceForToken, get countedOrigins() { return failures.size; } };
}
