/**
 * Tolerant reading of service replies. Replies put their payload in different places
 * (`data.items`, `message.items`, `items` ...); views list the places in order and take the first.
 */

export type Json = Record<string, unknown>;

export function isObject(value: unknown): value is Json {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Reads a dotted path ("data.items"); an empty path is the value itself. */
export function getPath(value: unknown, path: string): unknown {
  if (path === '') return value;
  let current: unknown = value;
  for (const key of path.split('.')) {
    if (current === null || current === undefined || typeof current !== 'object') return undefined;
    current = (current as Record<string, unknown>)[key];
  }
  return current;
}

/** The first path whose value is neither undefined nor null. */
export function pick<T = unknown>(value: unknown, ...paths: string[]): T | undefined {
  for (const path of paths) {
    const found = getPath(value, path);
    if (found !== undefined && found !== null) return found as T;
  }
  return undefined;
}

/** The first path whose value is an array, else an empty array. */
export function pickArray<T = unknown>(value: unknown, ...paths: string[]): T[] {
  for (const path of paths) {
    const found = getPath(value, path);
    if (Array.isArray(found)) return found as T[];
  }
  return [];
}

/** The first path whose value is a plain object, else undefined. */
export function pickObject<T extends object = Json>(value: unknown, ...paths: string[]): T | undefined {
  for (const path of paths) {
    const found = getPath(value, path);
    if (isObject(found)) return found as T;
  }
  return undefined;
}

export function asArray<T = unknown>(value: unknown): T[] {
  return Array.isArray(value) ? (value as T[]) : [];
}

export function asObject<T extends object = Json>(value: unknown): T {
  return (isObject(value) ? value : {}) as T;
}
