// Entity loads keyed by what they read (['clients', portfolioId], ['invoice', portfolioId, id]):
// a write says which keys it changed with `invalidate`, and every mounted load under that key
// prefix loads again, wherever it is on the page (a picker, a list, a summary card).
import { useEffect, useState } from 'react';
import { useResource, type Resource, type ResourceOptions } from './useResource';

export type EntityKey = readonly (string | number)[];

const subscribers = new Set<{ key: EntityKey; changed: () => void }>();

function startsWith(key: EntityKey, prefix: EntityKey): boolean {
  return prefix.every((part, index) => String(key[index]) === String(part));
}

/** Loads again everything mounted under `prefix` (['clients', 4] reaches ['clients', 4, 'picker']). */
export function invalidate(prefix: EntityKey): void {
  for (const subscriber of [...subscribers]) if (startsWith(subscriber.key, prefix)) subscriber.changed();
}

/**
 * `useResource` under a key: the key is the load's dependency list, and an `invalidate` of any
 * prefix of it loads again. A null key means nothing to load yet (no business chosen).
 */
export function useEntity<T>(
  key: EntityKey | null,
  load: ((signal: AbortSignal) => Promise<T>) | null,
  options: ResourceOptions = {},
): Resource<T> {
  const [generation, setGeneration] = useState(0);
  const text = key === null ? '' : JSON.stringify(key);
  useEffect(() => {
    if (key === null) return;
    const subscriber = { key, changed: () => setGeneration((g) => g + 1) };
    subscribers.add(subscriber);
    return () => {
      subscribers.delete(subscriber);
    };
    // The key's text stands for the key: a new array with the same parts is the same key.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [text]);
  return useResource(key === null ? null : load, [text, generation], options);
}
