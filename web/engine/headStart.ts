import type { Adapter } from './adapter';
import { EngineClient } from './client';
import type { HealthReport } from './types';

/**
 * The first two steps of signing in, started while the page is still being
 * rendered: the token read, then, with a token, the first health request. The
 * provider's first boot takes both over instead of starting them itself, so
 * the order stays token, health, projects; the engine is only asked sooner.
 */
export interface HeadStart {
  token: Promise<string | null>;
  /** Settles after `token`; null when there was no token (nothing was asked). */
  health: Promise<HealthReport | null>;
}

export function startSignIn(adapter: Adapter): HeadStart {
  const token = adapter.loadToken();
  const health = token.then((value) => (value ? new EngineClient(adapter.apiBase(), () => value).health() : null));
  // A boot that is given up before it reads the answer must not leave it unhandled.
  health.catch(() => undefined);
  return { token, health };
}
