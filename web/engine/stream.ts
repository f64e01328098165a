import type { ActivityEvent } from './types';

export type StreamState = 'connecting' | 'retrying' | 'live' | 'offline';

export interface StreamOptions {
  /** Asked at every connection, so a new token counts from the next one on. */
  url: () => string;
  onEvent: (event: ActivityEvent) => void;
  onState?: (state: StreamState) => void;
}

const DEFAULT_HEARTBEAT_MS = 15000;
const DEDUPE_CAPACITY = 2000;
const MAX_BACKOFF_MS = 15000;
const OFFLINE_AFTER = 6;

/** Bounded memory of keys: constant work per key, the oldest forgotten first. */
export class RecentKeys {
  readonly cap: number;
  readonly seen = new Set<string>();
  // A ring over the keys in the order they were first seen; `next` is the oldest once full.
  readonly order: string[] = [];
  private next = 0;

  constructor(cap = DEDUPE_CAPACITY) {
    this.cap = cap;
  }

  /** True exactly when the key is new; it is then remembered. */
  fresh(key: string): boolean {
    if (this.seen.has(key)) return false;
    if (this.order.length < this.cap) {
      this.order.push(key);
    } else {
      this.seen.delete(this.order[this.next] as string);
      this.order[this.next] = key;
      this.next = (this.next + 1) % this.cap;
    }
    this.seen.add(key);
    return true;
  }
}

export function activityKey(event: ActivityEvent): string {
  return [event.pid, event.ts, event.tool, event.file_id ?? '', event.agent].map(String).join('|');
}

/** Events caused by the engine's own HTTP API, that is by this interface or another caller of it. */
export function isRestEvent(event: ActivityEvent): boolean {
  return event.client === 'rest';
}

function parse(data: unknown): unknown {
  try {
    return JSON.parse(String(data));
  } catch {
    return undefined;
  }
}

/**
 * The engine's live event stream: one connection at a time, a heartbeat
 * watchdog, a capped exponential back-off and delivery of each event once.
 */
export class EventStream {
  es: EventSource | null = null;
  stopped = false;
  attempt = 0;
  watchdog: ReturnType<typeof setTimeout> | null = null;
  heartbeatMs = DEFAULT_HEARTBEAT_MS;
  readonly dedupe = new RecentKeys(DEDUPE_CAPACITY);
  readonly opts: StreamOptions;
  state: StreamState = 'connecting';
  private reopen: ReturnType<typeof setTimeout> | null = null;

  constructor(opts: StreamOptions) {
    this.opts = opts;
  }

  start(): void {
    this.stopped = false;
    this.open();
  }

  stop(): void {
    this.stopped = true;
    this.clearWatchdog();
    if (this.reopen !== null) clearTimeout(this.reopen);
    this.reopen = null;
    this.es?.close();
    this.es = null;
  }

  private set(state: StreamState): void {
    if (state === this.state) return;
    this.state = state;
    this.opts.onState?.(state);
  }

  private clearWatchdog(): void {
    if (this.watchdog !== null) clearTimeout(this.watchdog);
    this.watchdog = null;
  }

  private kick(): void {
    this.clearWatchdog();
    this.watchdog = setTimeout(() => this.retry(), this.heartbeatMs * 2 + 1000);
  }

  private open(): void {
    if (this.stopped) return;
    this.set(this.attempt > 0 ? 'retrying' : 'connecting');
    const es = new EventSource(this.opts.url());
    this.es = es;
    es.addEventListener('hello', (message) => {
      const data = parse(message.data) as { heartbeat_ms?: unknown } | null | undefined;
      if (typeof data === 'object' && data !== null && typeof data.heartbeat_ms === 'number') {
        this.heartbeatMs = data.heartbeat_ms;
      }
      this.attempt = 0;
      this.set('live');
      this.kick();
    });
    es.addEventListener('heartbeat', () => this.kick());
    es.addEventListener('activity', (message) => {
      this.kick();
      const event = parse(message.data) as ActivityEvent | undefined;
      if (typeof event !== 'object' || event === null) return;
      if (this.dedupe.fresh(activityKey(event))) this.opts.onEvent(event);
    });
    es.addEventListener('error', () => {
      // A connection replaced or closed meanwhile has nothing left to report.
      if (this.es === es) this.retry();
    });
  }

  private retry(): void {
    if (this.stopped) return;
    this.clearWatchdog();
    this.es?.close();
    this.es = null;
    this.attempt += 1;
    this.set(this.attempt > OFFLINE_AFTER ? 'offline' : 'retrying');
    const wait = Math.min(MAX_BACKOFF_MS, 500 * 2 ** Math.min(this.attempt, 6));
    this.reopen = setTimeout(() => {
      this.reopen = null;
      this.open();
    }, wait);
  }
}
