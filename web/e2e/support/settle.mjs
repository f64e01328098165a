// Waits for what a page shows to come to rest, by the page's own events
// (animation frames, finished animations) rather than by the clock, so a
// loaded machine only makes a test slower, never wrong.

/** Resolves after the page has drawn `count` more frames. */
export function frames(page, count = 2) {
  return page.evaluate(
    (n) =>
      new Promise((resolve) => {
        const step = () => (n-- <= 0 ? resolve() : requestAnimationFrame(step));
        requestAnimationFrame(step);
      }),
    count,
  );
}

/**
 * Waits until every animation and transition of the page that ends has ended
 * (endless ones, such as a pulse or a loading shimmer, are left running), then
 * for a frame drawn after them.
 */
export async function animationsDone(page) {
  await page.evaluate(async () => {
    for (;;) {
      const ending = document
        .getAnimations()
        .filter((animation) => animation.playState === 'running' && Number.isFinite(animation.effect?.getComputedTiming().endTime));
      if (ending.length === 0) break;
      // One that ends may start another (an entrance after a fade): look again.
      await Promise.all(ending.map((animation) => animation.finished.catch(() => undefined)));
    }
  });
  await frames(page);
}

/**
 * Waits until `read`, run in the page on every frame, gives the same value
 * (compared as JSON) for `count` frames in a row: for a camera move or a
 * layout to come to rest.
 */
export async function steady(page, read, { count = 10, timeout = 60_000 } = {}) {
  const key = `__steady_${Math.random().toString(36).slice(2)}`;
  await page.waitForFunction(
    `(() => {
      const value = JSON.stringify((${read.toString()})());
      const seen = (window[${JSON.stringify(key)}] ??= { value: undefined, same: 0 });
      seen.same = seen.value === value ? seen.same + 1 : 0;
      seen.value = value;
      return seen.same >= ${count};
    })()`,
    null,
    { polling: 'raf', timeout },
  );
}
