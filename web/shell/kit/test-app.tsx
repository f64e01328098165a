import type { ReactNode } from 'react';
import { vi } from 'vitest';
import type { Adapter } from '../../engine/adapter';
import { AppContext, type AppState } from '../../engine/app-state';
import { EngineClient } from '../../engine/client';
import { defaultSettings } from '../../engine/settings';
import type { Project } from '../../engine/types';

export function testProject(slug: string, title: string, plan: Project['plan'] = {}): Project {
  return { slug, title, status: 'active', summary: '', updated: '2026-01-01', files: 3, plan };
}

export function testAdapter(extra: Partial<Adapter> = {}): Adapter {
  return {
    kind: 'browser',
    apiBase: () => 'http://engine.test/v1',
    loadToken: async () => 't',
    copy: async () => true,
    setActivity: () => undefined,
    saveText: async () => null,
    ...extra,
  };
}

/** An app state for kit tests: a client whose methods the test stubs, and spies for the operations. */
export function testAppState(overrides: Partial<AppState> = {}): AppState {
  const adapter = overrides.adapter ?? testAdapter();
  return {
    api: new EngineClient('http://engine.test/v1', () => 't'),
    adapter,
    status: 'ok',
    statusMessage: '',
    stream: 'live',
    projects: [],
    refreshProjects: vi.fn(),
    events: [],
    presence: new Map(),
    writeTick: 0,
    subscribe: () => () => undefined,
    settings: defaultSettings(),
    setSettings: vi.fn(),
    toast: vi.fn(),
    toasts: [],
    retry: vi.fn(),
    setToken: vi.fn(),
    ...overrides,
  };
}

export function AppStateFor({ state, children }: { state: AppState; children: ReactNode }) {
  return <AppContext.Provider value={state}>{children}</AppContext.Provider>;
}
