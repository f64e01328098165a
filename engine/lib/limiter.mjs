// A bound on the requests served at once. Beyond it a request waits its turn
// in a queue of bounded length for a bounded time, then is refused.
import { HttpError } from './http.mjs';

const busy = () => new HttpError(503, 'rate_limited', 'The engine is busy. Try again in a moment.');

/** Options: max (served at once), maxWaiting (queue length; 0 refuses at once), waitMs. */
export function createLimiter({ max, maxWaiting, waitMs }) {
  let running = 0;
  const waiting = [];

  function release() {
    const next = waiting.shift();
    if (next) {
      clearTimeout(next.timer);
      next.resolve();
    } else {
      running -= 1;
    }
  }

  function turn() {
    if (running < max) {
      running += 1;
      return Promise.resolve();
    }
    if (waiting.length >= maxWaiting) return Promise.reject(busy());
    return new Promise((resolve, reject) => {
      const entry = { resolve };
      entry.timer = setTimeout(() => {
        waiting.splice(waiting.indexOf(entry), 1);
        reject(busy());
      }, waitMs);
      waiting.push(entry);
    });
  }

  /** Runs work() once a place is free; the place is handed on when it ends. */
  async function run(work) {
    await turn();
    try {
      return await work();
    } finally {
      release();
    }
  }

  return { run, get running() { return running; }, get waiting() { return waiting.length; } };
}
