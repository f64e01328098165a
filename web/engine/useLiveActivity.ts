import { useCallback, useEffect, useRef, useState } from 'react';
import type { Adapter } from './adapter';
import type { Unsubscribe } from './app-state';
import type { EngineClient } from './client';
import { presenceAfter, sweepPresence, type Presence } from './presence';
import { EventStream, type StreamState } from './stream';
import { PLAN_FILE_ID, type ActivityEvent } from './types';

const EVENT_LIMIT = 600;
const SWEEP_MS = 5000;

interface LiveOptions {
  api: EngineClient;
  adapter: Adapter;
  /** The stream runs only while this holds; each new period makes a new stream. */
  signedIn: boolean;
  refreshProjects: () => void;
}

export interface LiveActivity {
  stream: StreamState;
  events: ActivityEvent[];
  presence: Presence;
  writeTick: number;
  subscribe: (callback: (event: ActivityEvent) => void) => Unsubscribe;
}

/**
 * Whether a write may change the project list: a new project, a write outside
 * any project, or one that may have changed a plan and so its percentage (the
 * plan itself, a task move, which ticks or unticks the task's plan item while
 * naming the task, or a write that names no file).
 */
function changesProjectList(event: ActivityEvent): boolean {
  return (
    !event.project ||
    event.tool === 'init_project' ||
    event.tool.startsWith('task_') ||
    event.file_id === undefined ||
    event.file_id === PLAN_FILE_ID
  );
}

/**
 * What AI clients are doing, from the engine's event stream: the recent
 * events, the agents at work (also shown by the host), the write tick and the
 * event subscribers.
 */
export function useLiveActivity({ api, adapter, signedIn, refreshProjects }: LiveOptions): LiveActivity {
  const [stream, setStream] = useState<StreamState>('connecting');
  const [events, setEvents] = useState<ActivityEvent[]>([]);
  const [presence, setPresence] = useState<Presence>(() => new Map());
  const [writeTick, setWriteTick] = useState(0);
  const subscribers = useRef(new Set<(event: ActivityEvent) => void>());

  // The steps for each fresh event, in order.
  const handleEvent = useCallback(
    (event: ActivityEvent) => {
      setEvents((shown) => [event, ...shown.slice(0, EVENT_LIMIT - 1)]);
      const now = Date.now();
      setPresence((current) => presenceAfter(current, event, now));
      if (event.action === 'write') {
        setWriteTick((tick) => tick + 1);
        if (changesProjectList(event)) refreshProjects();
      }
      for (const subscriber of subscribers.current) {
        try {
          subscriber(event);
        } catch (error) {
          // One faulty listener must not keep the event from the others.
          reportError(error);
        }
      }
    },
    [refreshProjects],
  );

  // One event stream while signed in; a new one for every new period of `ok`.
  useEffect(() => {
    if (!signedIn) return;
    const live = new EventStream({
      url: () => api.eventsUrl(),
      onEvent: handleEvent,
      onState: setStream,
    });
    live.start();
    return () => live.stop();
  }, [signedIn, api, handleEvent]);

  useEffect(() => {
    const timer = setInterval(() => setPresence((current) => sweepPresence(current, Date.now())), SWEEP_MS);
    return () => clearInterval(timer);
  }, []);

  useEffect(() => {
    adapter.setActivity([...presence.keys()]);
  }, [adapter, presence]);

  const subscribe = useCallback((callback: (event: ActivityEvent) => void) => {
    subscribers.current.add(callback);
    return () => {
      subscribers.current.delete(callback);
    };
  }, []);

  return { stream, events, presence, writeTick, subscribe };
}
