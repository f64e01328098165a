import type { ActivityEvent } from './types';
import { afterEach, beforeEach, vi } from 'vitest';

/** An EventSource stand-in whose connections the test drives by hand. */
export class FakeEventSource {
  static all: FakeEventSource[] = [];
  readonly url: string;
  closed = false;
  private listeners = new Map<string, ((message: { data: string }) => void)[]>();

  constructor(url: string) {
    this.url = url;
    FakeEventSource.all.push(this);
  }

  static get last(): FakeEventSource {
    const last = FakeEventSource.all.at(-1);
    if (!last) throw new Error('no connection was opened');
    return last;
  }

  static get open(): FakeEventSource[] {
    return FakeEventSource.all.filter((source) => !source.closed);
  }

  static install(): void {
    FakeEventSource.all = [];
    vi.stubGlobal('EventSource', FakeEventSource);
  }

  addEventListener(name: string, listener: (message: { data: string }) => void): void {
    this.listeners.set(name, [...(this.listeners.get(name) ?? []), listener]);
  }

  close(): void {
    this.closed = true;
  }

  emit(name: string, data: unknown = ''): void {
    const text = typeof data === 'string' ? data : JSON.stringify(data);
    for (const listener of this.listeners.get(name) ?? []) listener({ data: text });
  }

  fail(): void {
    this.emit('error');
  }
}

/** Fake timers and a fake EventSource around every test of the calling file. */
export function installFakeClockAndStream(): void {
  beforeEach(() => {
    vi.useFakeTimers();
    FakeEventSource.install();
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
    delete window.shellBridge;
    window.history.replaceState(null, '', '/');
  });
}

/** An activity event as the engine sends it, with the members a test names. */
export const activityEvent = (over: Partial<ActivityEvent> = {}): ActivityEvent => ({
  pid: 7,
  ts: '2026-01-01T10:00:00Z',
  tool: 'read_file',
  file_id: 'T1',
  agent: 'claude',
  project: 'demo',
  action: 'read',
  client: 'claude_code',
  ...over,
});
