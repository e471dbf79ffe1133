import { useCallback, useEffect, useRef, useState, type DependencyList } from 'react';
import { errorMessage } from '@/core/api/http';

/** `ok` with the value, or not (failed, or discarded because it arrived too late). */
export type MutationResult<R> = { ok: true; value: R } | { ok: false; error?: unknown };

export interface Mutation<A extends unknown[], R> {
  run: (...args: A) => Promise<MutationResult<R>>;
  pending: boolean;
  error: string | null;
  /** Clears the error (a dialog opened afresh). */
  reset: () => void;
}

export interface MutationOptions {
  /** Shown when the write fails without a message of its own. */
  errorMessage?: string;
}

/**
 * A write with its pending flag and error. A reply that arrives after unmount or after the scope
 * changed (the `deps`: a portfolio switch) does not land: run resolves to { ok: false } and leaves
 * the state alone, so the caller's follow-up (close, reload) does not act on another business.
 */
export function useMutation<A extends unknown[], R>(
  perform: (...args: A) => Promise<R>,
  deps: DependencyList = [],
  options: MutationOptions = {},
): Mutation<A, R> {
  const [pending, setPending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const scope = useRef(0);
  const performRef = useRef(perform);
  performRef.current = perform;
  const fallback = options.errorMessage ?? 'Something went wrong';

  useEffect(() => {
    return () => {
      scope.current += 1;
      setPending(false);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, deps);

  const run = useCallback(
    async (...args: A): Promise<MutationResult<R>> => {
      const started = scope.current;
      setPending(true);
      setError(null);
      try {
        const value = await performRef.current(...args);
        if (started !== scope.current) return { ok: false };
        setPending(false);
        return { ok: true, value };
      } catch (caught) {
        if (started !== scope.current) return { ok: false, error: caught };
        setError(errorMessage(caught, fallback));
        setPending(false);
        return { ok: false, error: caught };
      }
    },
    [fallback],
  );
  const reset = useCallback(() => setError(null), []);
  return { run, pending, error, reset };
}
