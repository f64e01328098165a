import { createContext, useContext } from 'react';
import type { Adapter } from './adapter';
import type { EngineClient } from './client';
import type { Settings } from './settings';
import type { StreamState } from './stream';
import type { ActivityEvent, Project } from './types';

export type AppStatus = 'starting' | 'no_token' | 'unauthorized' | 'drive_missing' | 'offline' | 'ok';

/** An agent seen at work, from its latest event. */
export interface PresenceEntry {
  agent: string;
  project?: string;
  file_id?: string;
  action: string;
  tool: string;
  /** Page clock (ms) when its latest event came. */
  at: number;
}

export type ToastTone = 'ok' | 'bad';

export interface Toast {
  id: number;
  text: string;
  tone?: ToastTone;
}

export type Unsubscribe = () => void;

export interface AppState {
  api: EngineClient;
  adapter: Adapter;
  status: AppStatus;
  statusMessage: string;
  stream: StreamState;
  projects: Project[];
  /** Fetches the project list again; settles once the new list is in (failures go to the status). */
  refreshProjects: () => Promise<void>;
  /** The most recent fresh activity events, newest first. */
  events: ActivityEvent[];
  presence: ReadonlyMap<string, PresenceEntry>;
  /** Grows by one on every write event; list it among loader dependencies to follow writes. */
  writeTick: number;
  subscribe: (callback: (event: ActivityEvent) => void) => Unsubscribe;
  settings: Settings;
  setSettings: (patch: Partial<Settings>) => void;
  toast: (text: string, tone?: ToastTone) => void;
  toasts: Toast[];
  retry: () => void;
  setToken: (token: string) => void;
}

export const AppContext = createContext<AppState | null>(null);

export function useApp(): AppState {
  const state = useContext(AppContext);
  if (!state) throw new Error('useApp outside AppProvider');
  return state;
}
