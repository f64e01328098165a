import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import type { Adapter } from './adapter';
import { TOKEN_KEY } from './adapter';
import { AppContext, type AppState, type AppStatus } from './app-state';
import { EngineClient, isApiError } from './client';
import { useSettings } from './useSettings';
import { useToasts } from './useToasts';
import { presenceAfter, sweepPresence, type Presence } from './presence';
import { EventStream, type StreamState } from './stream';
import type { ActivityEvent, HealthReport, Project } from './types';

const EVENT_LIMIT = 600;
const HEALTH_OK_MS = 10000;
const HEALTH_RETRY_MS = 3000;
const SWEEP_MS = 5000;

/** The failing root check of a health report, if any: the data drive is not connected. */
function missingDrive(report: HealthReport | null): { detail: string } | null {
  const root = report?.checks?.find((check) => check.name === 'root');
  return root && root.ok === false ? { detail: root.detail ?? '' } : null;
}

function statusOf(error: unknown): AppStatus {
  if (isApiError(error) && (error.code === 'drive_missing' || error.code === 'unauthorized')) return error.code;
  return 'offline';
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** The root of all page state: sign-in, engine status, projects, live activity, settings and toasts. */
export function AppProvider({ adapter, children }: { adapter: Adapter; children?: ReactNode }) {
  const token = useRef<string | null>(null);
  const api = useMemo(() => new EngineClient(adapter.apiBase(), () => token.current), [adapter]);

  const [status, setStatus] = useState<AppStatus>('starting');
  const [statusMessage, setStatusMessage] = useState('');
  const [stream, setStream] = useState<StreamState>('connecting');
  const [projects, setProjects] = useState<Project[]>([]);
  const [events, setEvents] = useState<ActivityEvent[]>([]);
  const [presence, setPresence] = useState<Presence>(() => new Map());
  const [writeTick, setWriteTick] = useState(0);
  const { settings, setSettings } = useSettings();
  const { toasts, toast } = useToasts();

  const mounted = useRef(false);
  const bootRun = useRef(0);
  const subscribers = useRef(new Set<(event: ActivityEvent) => void>());

  const fail = useCallback((error: unknown) => {
    setStatus(statusOf(error));
    setStatusMessage(messageOf(error));
  }, []);

  const refreshProjects = useCallback(() => {
    api.projects().then(
      (list) => {
        if (mounted.current) setProjects(list);
      },
      (error: unknown) => {
        if (mounted.current) fail(error);
      },
    );
  }, [api, fail]);

  const boot = useCallback(async () => {
    const run = ++bootRun.current;
    const current = () => mounted.current && run === bootRun.current;
    try {
      if (!token.current) {
        const loaded = await adapter.loadToken();
        if (!current()) return;
        if (!loaded) {
          setStatus('no_token');
          return;
        }
        token.current = loaded;
      }
      const report = await api.health();
      if (!current()) return;
      const drive = missingDrive(report);
      if (drive) {
        setStatus('drive_missing');
        setStatusMessage(drive.detail);
        return;
      }
      setStatus('ok');
      const list = await api.projects();
      if (current()) setProjects(list);
    } catch (error) {
      if (current()) fail(error);
    }
  }, [adapter, api, fail]);

  useEffect(() => {
    mounted.current = true;
    void boot();
    return () => {
      mounted.current = false;
      bootRun.current += 1;
    };
  }, [boot]);

  const retry = useCallback(() => {
    setStatus('starting');
    void boot();
  }, [boot]);

  const setToken = useCallback(
    (value: string) => {
      window.localStorage.setItem(TOKEN_KEY, value);
      token.current = value;
      setStatus('starting');
      void boot();
    },
    [boot],
  );

  // Health tick: rebuilt at every status change, so each tick knows the status it runs under.
  useEffect(() => {
    if (status !== 'ok' && status !== 'offline' && status !== 'drive_missing') return;
    let live = true;
    const tick = async () => {
      try {
        const report = await api.health();
        if (!live) return;
        const drive = missingDrive(report);
        if (drive) {
          if (status !== 'drive_missing') {
            setStatus('drive_missing');
            setStatusMessage(drive.detail);
          }
        } else if (status !== 'ok') {
          void boot();
        }
      } catch (error) {
        if (!live) return;
        if (status !== 'ok' && isApiError(error) && error.code === 'drive_missing') return;
        fail(error);
      }
    };
    const timer = setInterval(() => void tick(), status === 'ok' ? HEALTH_OK_MS : HEALTH_RETRY_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [status, api, boot, fail]);

  // The steps for each fresh event, in order.
  const handleEvent = useCallback(
    (event: ActivityEvent) => {
      setEvents((shown) => [event, ...shown.slice(0, EVENT_LIMIT - 1)]);
      const now = Date.now();
      setPresence((current) => presenceAfter(current, event, now));
      if (event.action === 'write') {
        setWriteTick((tick) => tick + 1);
        if (!event.project || event.tool === 'init_project') refreshProjects();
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
    if (status !== 'ok') return;
    const events = new EventStream({
      url: () => api.eventsUrl(),
      onEvent: handleEvent,
      onState: setStream,
    });
    events.start();
    return () => events.stop();
  }, [status, api, handleEvent]);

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

  const state: AppState = {
    api,
    adapter,
    status,
    statusMessage,
    stream,
    projects,
    refreshProjects,
    events,
    presence,
    writeTick,
    subscribe,
    settings,
    setSettings,
    toast,
    toasts,
    retry,
    setToken,
  };
  // A new value only when a member changed, so consumers re-render only then.
  const value = useMemo(() => state, Object.values(state));

  return <AppContext.Provider value={value}>{children}</AppContext.Provider>;
}
