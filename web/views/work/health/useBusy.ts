import { useCallback, useState } from 'react';

/**
 * The one running action of a page, by key. Starting another replaces the
 * mark; the first action to end clears it.
 */
export function useBusy(): [string | null, <T>(key: string, call: () => Promise<T>) => Promise<T>] {
  const [busy, setBusy] = useState<string | null>(null);
  const run = useCallback(<T,>(key: string, call: () => Promise<T>) => {
    setBusy(key);
    return Promise.resolve()
      .then(call)
      .finally(() => setBusy(null));
  }, []);
  return [busy, run];
}
