// Capture pause: its state, and pausing (for some minutes, or without end)
// or resuming.
import { badRequest } from '../lib/http.mjs';

const WEEK_MINUTES = 7 * 24 * 60;

export default function register(router, ctx) {
  router.add('GET', '/v1/capture', async () => ctx.capture.state());

  router.add('POST', '/v1/capture', async ({ body }) => {
    if (typeof body.paused !== 'boolean') throw badRequest('paused must be true or false.');
    const minutes = body.minutes ?? 0;
    if (typeof minutes !== 'number' || !Number.isFinite(minutes) || minutes < 0 || minutes > WEEK_MINUTES) {
      throw badRequest('minutes must be a number of minutes up to a week.');
    }
    return ctx.capture.set(body.paused, minutes);
  });
}
