import { useCallback, useEffect, useRef, useState, type DependencyList } from 'react';
import { errorMessage } from '@/core/api/http';

export interface Resource<T> {
  /** The last loaded value of the current key; undefined until it arrives (and after a key change). */
  data: T | undefined;
  loading: boolean;
  error: string | null;
  /** Loads again with the same key; an older reply still under way is discarded. */
  reload: () => void;
  /** Local changes after a write (a removed row, a toggled flag) without a round trip. */
  setData: (update: (previous: T | undefined) => T | undefined) => void;
}

export interface ResourceOptions {
  /** Shown when the load fails without a message of its own. */
  errorMessage?: string;
}

/**
 * Loads a value for a key (the `deps`: portfolio, page, search ...). Only the newest request can
 * land: a reply that arrives after the key changed (a portfolio switch), after a newer request or
 * after unmount is dropped, so one business's records never show under another. `load` is null
 * while there is nothing to load (no portfolio yet).
 */
export function useResource<T>(
  load: ((signal: AbortSignal) => Promise<T>) | null,
  deps: DependencyList,
  options: ResourceOptions = {},
): Resource<T> {
  const [data, setDataState] = useState<T | undefined>(undefined);
  const [loading, setLoading] = useState(load !== null);
  const [error, setError] = useState<string | null>(null);
  const latest = useRef(0);
  const loadRef = useRef(load);
  loadRef.current = load;
  const fallback = options.errorMessage ?? 'Failed to load';

  const run = useCallback(() => {
    const request = ++latest.current;
    const current = loadRef.current;
    if (!current) {
      setLoading(false);
      return () => {};
    }
    const controller = new AbortController();
    setLoading(true);
    current(controller.signal).then(
      (value) => {
        if (request !== latest.current) return;
        setDataState(value);
        setError(null);
        setLoading(false);
      },
      (caught: unknown) => {
        if (request !== latest.current) return;
        setError(errorMessage(caught, fallback));
        setLoading(false);
      },
    );
    return () => controller.abort();
  }, [fallback]);

  useEffect(() => {
    // A new key starts empty: the previous key's records must not stand in for it.
    setDataState(undefined);
    setError(null);
    const abort = run();
    return () => {
      latest.current += 1; // whatever is still under way belongs to the old key
      abort();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, deps);

  const reload = useCallback(() => {
    run();
  }, [run]);
  const setData = useCallback((update: (previous: T | undefined) => T | undefined) => setDataState(update), []);

  return { data, loading, error, reload, setData };
}
