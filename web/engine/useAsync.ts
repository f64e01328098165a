import { useCallback, useEffect, useState, type DependencyList } from 'react';

export interface AsyncState<T> {
  data: T | null;
  error: unknown;
  loading: boolean;
  reload: () => void;
}

interface Loaded<T> {
  data: T | null;
  error: unknown;
  loading: boolean;
}

/**
 * Runs `load` on mount and whenever a dependency changes or `reload` is
 * called; answers that arrive after that (or after unmount) are dropped, and
 * the last data stay visible while a new load runs or after it failed.
 */
export function useAsync<T>(load: () => Promise<T>, deps: DependencyList): AsyncState<T> {
  const [state, setState] = useState<Loaded<T>>({ data: null, error: null, loading: true });
  const [reloads, setReloads] = useState(0);

  useEffect(() => {
    let current = true;
    setState((previous) => (previous.loading ? previous : { ...previous, loading: true }));
    new Promise<T>((resolve) => resolve(load())).then(
      (data) => {
        if (current) setState({ data, error: null, loading: false });
      },
      (error: unknown) => {
        if (current) setState((previous) => ({ data: previous.data, error, loading: false }));
      },
    );
    return () => {
      current = false;
    };
    // The caller's dependency list decides when to load again, as with useEffect.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [...deps, reloads]);

  const reload = useCallback(() => setReloads((count) => count + 1), []);
  return { ...state, reload };
}
