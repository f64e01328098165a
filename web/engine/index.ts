// The engine link: client, event stream, app state and the host adapters.
// The desktop adapter is left out on purpose: `selectAdapter` loads it on demand.
export { ApiError, EngineClient, OFFLINE_MESSAGE, isApiError, p, qs } from './client';
export { EventStream, RecentKeys, activityKey, isRestEvent, type StreamState } from './stream';
export { browserAdapter, selectAdapter, tokenFromLocation, TOKEN_KEY, type Adapter } from './adapter';
export { ENGINE_PORT, shellInvoke } from './bridge';
export { AppProvider } from './AppProvider';
export { useApp, type AppState, type AppStatus, type PresenceEntry, type Toast, type ToastTone } from './app-state';
export { useAsync, type AsyncState } from './useAsync';
export { SETTINGS_KEY, type Settings } from './settings';
export type * from './types';
