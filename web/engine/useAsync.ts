import { useCallback, useEffect, useRef, useState, type DependencyList } from 'react';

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
  // Counts the loads asked for. A reload counts at once, not when React gets to
  // run the next load, so an answer that comes in between is dropped too.
  const asked = useRef(0);

  useEffect(() => {
    const run = ++asked.current;
    const current = () => run === asked.current;
    setState((previous) => (previous.loading ? previous : { ...previous, loading: true }));
    new Promise<T>((resolve) => resolve(load())).then(
      (data) => {
        if (current()) setState({ data, error: null, loading: false });
      },
      (error: unknown) => {
        if (current()) setState((previous) => ({ data: previous.data, error, loading: false }));
      },
    );
    return () => {
      asked.current += 1;
    };
    // The caller's dependency list decides when to load again, as with useEffect.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [...deps, reloads]);

  const reload = useCallback(() => {
    asked.current += 1;
    setReloads((count) => count + 1);
  }, []);
  return { ...state, reload };
}
