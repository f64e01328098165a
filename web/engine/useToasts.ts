import { useCallback, useEffect, useRef, useState } from 'react';
import type { Toast, ToastTone } from './app-state';

const TOAST_LIMIT = 4;
const TOAST_MS = 4200;

/** The visible toasts, oldest first, each gone 4.2 s after it came. */
export function useToasts(): { toasts: Toast[]; toast: (text: string, tone?: ToastTone) => void } {
  const [toasts, setToasts] = useState<Toast[]>([]);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const timer of pending) clearTimeout(timer);
      pending.clear();
    };
  }, []);

  const toast = useCallback((text: string, tone?: ToastTone) => {
    const added: Toast = { id: Date.now() + Math.random(), text };
    if (tone) added.tone = tone;
    setToasts((shown) => [...shown.slice(-(TOAST_LIMIT - 1)), added]);
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setToasts((shown) => shown.filter((item) => item !== added));
    }, TOAST_MS);
    timers.current.add(timer);
  }, []);

  return { toasts, toast };
}
