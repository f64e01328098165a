import { useCallback, useEffect, useRef, useState } from 'react';
import { loadSettings, storeSettings, type Settings } from './settings';

/** The settings, stored whole on every change, with the theme on the root element. */
export function useSettings(): { settings: Settings; setSettings: (patch: Partial<Settings>) => void } {
  const [settings, setCurrent] = useState(loadSettings);
  const latest = useRef(settings);

  const setSettings = useCallback((patch: Partial<Settings>) => {
    const next = { ...latest.current, ...patch } as Settings;
    latest.current = next;
    storeSettings(next);
    setCurrent(next);
  }, []);

  useEffect(() => {
    document.documentElement.setAttribute('data-theme', settings.theme);
  }, [settings.theme]);

  return { settings, setSettings };
}
