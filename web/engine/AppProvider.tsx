import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import type { Adapter } from './adapter';
import { TOKEN_KEY } from './adapter';
import { AppContext, type AppState, type AppStatus } from './app-state';
import { EngineClient, isApiError } from './client';
import type { HealthReport, Project } from './types';
import { useLiveActivity } from './useLiveActivity';
import { useSettings } from './useSettings';
import { useToasts } from './useToasts';

const HEALTH_OK_MS = 10000;
const HEALTH_RETRY_MS = 3000;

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
  const [projects, setProjects] = useState<Project[]>([]);
  const { settings, setSettings } = useSettings();
  const { toasts, toast } = useToasts();

  const mounted = useRef(false);
  const bootRun = useRef(0);

  const fail = useCallback((error: unknown) => {
    setStatus(statusOf(error));
    setStatusMessage(messageOf(error));
  }, []);

  // Project lists are shown in the order they were asked for: an answer that a later one overtook is dropped.
  const listsAsked = useRef(0);
  const listShown = useRef(0);
  const fetchProjects = useCallback(async () => {
    const asked = ++listsAsked.current;
    const list = await api.projects();
    return () => {
      if (asked < listShown.current) return;
      listShown.current = asked;
      setProjects(list);
    };
  }, [api]);

  const refreshProjects = useCallback(() => {
    return fetchProjects().then(
      (show) => {
        if (mounted.current) show();
      },
      (error: unknown) => {
        if (mounted.current) fail(error);
      },
    );
  }, [fetchProjects, fail]);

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
      const show = await fetchProjects();
      if (current()) show();
    } catch (error) {
      if (current()) fail(error);
    }
  }, [adapter, api, fail, fetchProjects]);

  useEffect(() => {
    mounted.current = true;
    void boot();
    return () => {
      mounted.current = false;
      bootRun.current += 1;
    };
  }, [boot]);

  const statusNow = useRef(status);
  useEffect(() => {
    statusNow.current = status;
  }, [status]);

  const retry = useCallback(() => {
    const wasOffline = statusNow.current === 'offline';
    setStatus('starting');
    void (async () => {
      // A stopped engine is the host's to start again, before the next boot.
      if (wasOffline && adapter.reviveEngine) await adapter.reviveEngine();
      await boot();
    })();
  }, [adapter, boot]);

  const setToken = useCallback(
    (value: string) => {
      // The desktop window keeps its token in memory only (see desktopAdapter).
      if (adapter.kind === 'browser') window.localStorage.setItem(TOKEN_KEY, value);
      token.current = value;
      setStatus('starting');
      void boot();
    },
    [adapter, boot],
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

  const { stream, events, presence, writeTick, subscribe } = useLiveActivity({
    api,
    adapter,
    signedIn: status === 'ok',
    refreshProjects,
  });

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
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the members are the dependencies
  const value = useMemo(() => state, Object.values(state));

  return <AppContext.Provider value={value}>{children}</AppContext.Provider>;
}
