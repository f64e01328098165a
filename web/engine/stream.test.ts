import { describe, expect, it, vi } from 'vitest';
import { EventStream, RecentKeys, activityKey, isRestEvent, type StreamState } from './stream';
import { FakeEventSource, activityEvent, installFakeClockAndStream } from './test-support';
import type { ActivityEvent } from './types';

const event = activityEvent;

function makeStream() {
  const states: StreamState[] = [];
  const delivered: ActivityEvent[] = [];
  let token = 'one';
  const stream = new EventStream({
    url: () => `/v1/events?token=${token}`,
    onEvent: (e) => delivered.push(e),
    onState: (s) => states.push(s),
  });
  return { stream, states, delivered, setToken: (t: string) => (token = t) };
}

installFakeClockAndStream();

describe('EventStream watchdog', () => {
  it('arms nothing before the first event, then twice the heartbeat plus one second', () => {
    const { stream, states } = makeStream();
    stream.start();
    vi.advanceTimersByTime(120_000);
    expect(FakeEventSource.all).toHaveLength(1);
    FakeEventSource.last.emit('hello', 'not json');
    expect(states).toEqual(['live']);
    vi.advanceTimersByTime(30_999);
    expect(FakeEventSource.all).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(FakeEventSource.all[0]?.closed).toBe(true);
    expect(states).toEqual(['live', 'retrying']);
  });

  it('takes a numeric heartbeat_ms and keeps it across reconnects; a text one is ignored', () => {
    const { stream } = makeStream();
    stream.start();
    FakeEventSource.last.emit('hello', { heartbeat_ms: 5000 });
    vi.advanceTimersByTime(10_999);
    expect(FakeEventSource.last.closed).toBe(false);
    vi.advanceTimersByTime(1);
    expect(FakeEventSource.last.closed).toBe(true);
    vi.advanceTimersByTime(1000); // first back-off
    FakeEventSource.last.emit('hello', { heartbeat_ms: '5000' });
    expect(stream.heartbeatMs).toBe(5000);
    vi.advanceTimersByTime(10_999);
    expect(FakeEventSource.last.closed).toBe(false);
    vi.advanceTimersByTime(1);
    expect(FakeEventSource.last.closed).toBe(true);
  });

  it('is pushed back by heartbeats and activity', () => {
    const { stream } = makeStream();
    stream.start();
    FakeEventSource.last.emit('hello', { heartbeat_ms: 5000 });
    for (let i = 0; i < 5; i += 1) {
      vi.advanceTimersByTime(10_000);
      FakeEventSource.last.emit(i % 2 ? 'heartbeat' : 'activity', event({ ts: String(i) }));
    }
    expect(FakeEventSource.all).toHaveLength(1);
    expect(FakeEventSource.last.closed).toBe(false);
  });
});

describe('EventStream back-off', () => {
  it('waits 1, 2, 4, 8, 15, 15 s and goes offline from the seventh failure in a row', () => {
    const { stream, states } = makeStream();
    stream.start();
    const waits: number[] = [];
    const seen: StreamState[] = [];
    for (let failure = 1; failure <= 8; failure += 1) {
      const before = FakeEventSource.all.length;
      FakeEventSource.last.fail();
      seen.push(stream.state);
      let waited = 0;
      while (FakeEventSource.all.length === before) {
        vi.advanceTimersByTime(500);
        waited += 500;
      }
      waits.push(waited);
    }
    expect(waits).toEqual([1000, 2000, 4000, 8000, 15000, 15000, 15000, 15000]);
    expect(seen).toEqual(['retrying', 'retrying', 'retrying', 'retrying', 'retrying', 'retrying', 'offline', 'offline']);
    // From the seventh failure on, offline while waiting and retrying while connecting.
    expect(states).toEqual(['retrying', 'offline', 'retrying', 'offline', 'retrying']);
    expect(FakeEventSource.open).toHaveLength(1);

    FakeEventSource.last.emit('hello', {});
    expect(stream.state).toBe('live');
    FakeEventSource.last.fail();
    vi.advanceTimersByTime(999);
    const count = FakeEventSource.all.length;
    vi.advanceTimersByTime(1);
    expect(FakeEventSource.all).toHaveLength(count + 1);
  });

  it('asks for the address at every connection', () => {
    const { stream, setToken } = makeStream();
    stream.start();
    setToken('two');
    FakeEventSource.last.fail();
    vi.advanceTimersByTime(1000);
    expect(FakeEventSource.all.map((source) => source.url)).toEqual(['/v1/events?token=one', '/v1/events?token=two']);
  });

  it('opens exactly one new connection when an error comes while the watchdog is armed', () => {
    const { stream } = makeStream();
    stream.start();
    FakeEventSource.last.emit('hello', { heartbeat_ms: 1000 });
    FakeEventSource.last.fail();
    FakeEventSource.all[0]?.fail(); // a late second error of the same connection
    vi.advanceTimersByTime(60_000);
    expect(FakeEventSource.open).toHaveLength(1);
    expect(FakeEventSource.all).toHaveLength(2);
  });

  it('opens nothing after stop during a back-off wait, and reports no state for stop', () => {
    const { stream, states } = makeStream();
    stream.start();
    FakeEventSource.last.fail();
    const reported = states.length;
    stream.stop();
    vi.advanceTimersByTime(60_000);
    expect(FakeEventSource.all).toHaveLength(1);
    expect(states).toHaveLength(reported);
  });

  it('closes the open connection on stop', () => {
    const { stream } = makeStream();
    stream.start();
    FakeEventSource.last.emit('hello', {});
    stream.stop();
    expect(FakeEventSource.last.closed).toBe(true);
    vi.advanceTimersByTime(60_000);
    expect(FakeEventSource.all).toHaveLength(1);
  });
});

describe('EventStream delivery', () => {
  it('delivers each activity once, also across a reconnect, and drops unparsable data', () => {
    const { stream, delivered } = makeStream();
    stream.start();
    FakeEventSource.last.emit('hello', {});
    FakeEventSource.last.emit('activity', event());
    FakeEventSource.last.emit('activity', 'not json{');
    FakeEventSource.last.emit('something', event({ ts: 'other' }));
    FakeEventSource.last.fail();
    vi.advanceTimersByTime(1000);
    FakeEventSource.last.emit('hello', {});
    FakeEventSource.last.emit('activity', event());
    FakeEventSource.last.emit('activity', event({ ts: 'later' }));
    expect(delivered.map((e) => e.ts)).toEqual(['2026-01-01T10:00:00Z', 'later']);
  });

  it('delivers an event again once 2,000 others came after it', () => {
    const { stream, delivered } = makeStream();
    stream.start();
    const source = FakeEventSource.last;
    source.emit('activity', event());
    for (let i = 0; i < 1999; i += 1) source.emit('activity', event({ ts: `t${i}` }));
    source.emit('activity', event());
    expect(delivered).toHaveLength(2000);
    source.emit('activity', event({ ts: 'one more' }));
    source.emit('activity', event());
    expect(delivered).toHaveLength(2002);
  });
});

describe('RecentKeys', () => {
  it('holds at most cap keys and forgets the oldest first', () => {
    const keys = new RecentKeys(3);
    expect(['a', 'b', 'a', 'c', 'd'].map((k) => keys.fresh(k))).toEqual([true, true, false, true, true]);
    expect(keys.seen.size).toBe(3);
    expect(keys.fresh('b')).toBe(false);
    expect(keys.fresh('a')).toBe(true); // forgotten when d came
  });
});

describe('activityKey and isRestEvent', () => {
  it('joins pid, ts, tool, file_id and agent; a missing file_id equals an empty one', () => {
    expect(activityKey(event())).toBe('7|2026-01-01T10:00:00Z|read_file|T1|claude');
    const { file_id: _dropped, agent: _agent, ...bare } = event();
    expect(activityKey(bare)).toBe('7|2026-01-01T10:00:00Z|read_file||undefined');
    expect(activityKey(bare)).toBe(activityKey({ ...bare, file_id: '' }));
  });

  it('marks events of the engine HTTP API', () => {
    expect(isRestEvent(event({ client: 'rest' }))).toBe(true);
    expect(isRestEvent(event())).toBe(false);
  });
});
