export const SETTINGS_KEY = 'quillanthorpe.settings';

export interface Settings {
  reducedMotion: boolean;
  renderer: '3d' | '2d';
  theme: 'dark' | 'light';
  showFps: boolean;
  [stored: string]: unknown;
}

function prefersReducedMotion(): boolean {
  if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return false;
  return window.matchMedia('(prefers-reduced-motion: reduce)').matches;
}

export function defaultSettings(): Settings {
  return { reducedMotion: prefersReducedMotion(), renderer: '3d', theme: 'dark', showFps: false };
}

/** The defaults overlaid with the stored object; stored text that does not parse gives the defaults. */
export function loadSettings(storage: Storage = window.localStorage): Settings {
  const defaults = defaultSettings();
  const text = storage.getItem(SETTINGS_KEY);
  if (text === null) return defaults;
  try {
    const stored: unknown = JSON.parse(text);
    if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return defaults;
    return { ...defaults, ...(stored as Partial<Settings>) };
  } catch {
    return defaults;
  }
}

export function storeSettings(settings: Settings, storage: Storage = window.localStorage): void {
  storage.setItem(SETTINGS_KEY, JSON.stringify(settings));
}
