// When the 3D map draws: every display frame while something moves, a few
// frames a second while only slow things change (a glow's pulse, a figure
// bobbing), and not at all while nothing changes or the page is hidden.
// Whatever changes the picture wakes the loop.

/** What the frame just drawn says about the next ones. */
export type Motion = 'moving' | 'slow' | 'still';

/**
 * Bounds of the pause between slow frames; within them, eight times the cost
 * of a frame. A glow's pulse takes 2.4 s, so four frames a second still show it.
 */
export const SLOW_FRAME_MS = { min: 250, max: 500 };

export class FrameLoop {
  private raf = 0;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private cost = 0;
  private disposed = false;
  /** Whether the frame being drawn follows a moving one: only then is its interval a frame time. */
  private running = false;
  private drawing = false;
  private woken = false;

  /** `draw` draws one frame at time t and says what comes next. */
  constructor(private readonly draw: (t: number, consecutive: boolean) => Motion) {
    document.addEventListener('visibilitychange', this.wake);
  }

  /** Asks for a frame soon, unless one is on its way or the page is hidden. */
  readonly wake = (): void => {
    if (this.drawing) {
      this.woken = true;
      return;
    }
    if (this.disposed || this.raf !== 0 || document.hidden) return;
    clearTimeout(this.timer);
    this.timer = undefined;
    this.running = false;
    this.raf = requestAnimationFrame(this.frame);
  };

  private readonly frame = (t: number): void => {
    this.raf = 0;
    const begin = performance.now();
    this.drawing = true;
    this.woken = false;
    let motion: Motion;
    try {
      motion = this.draw(t, this.running);
    } finally {
      this.drawing = false;
    }
    // Something changed while the frame was drawn: one more frame shows it.
    if (this.woken && motion === 'still') motion = 'moving';
    // The cost of a frame, smoothed: the slow pace keeps to a small share of the thread.
    this.cost = 0.8 * this.cost + 0.2 * (performance.now() - begin);
    this.running = motion === 'moving';
    if (this.disposed || document.hidden) return;
    if (motion === 'moving') this.raf = requestAnimationFrame(this.frame);
    else if (motion === 'slow') this.timer = setTimeout(this.wake, this.slowPause());
  };

  slowPause(): number {
    return Math.min(SLOW_FRAME_MS.max, Math.max(SLOW_FRAME_MS.min, 8 * this.cost));
  }

  dispose(): void {
    this.disposed = true;
    cancelAnimationFrame(this.raf);
    clearTimeout(this.timer);
    document.removeEventListener('visibilitychange', this.wake);
  }
}
