import { isObject } from './reply';

/**
 * The text to show for a failed operation: a thrown error's message (the `message` field when the
 * pipeline's error carries a JSON reply), or an unsuccessful reply's `message`, else `fallback`.
 */
export function failureMessage(source: unknown, fallback: string): string {
  if (source instanceof Error) {
    try {
      const body: unknown = JSON.parse(source.message);
      if (isObject(body)) {
        const inner = isObject(body.error) ? body.error.message : undefined;
        const text = typeof body.message === 'string' && body.message ? body.message : inner;
        if (typeof text === 'string' && text) return text;
      }
    } catch {
      /* not JSON */
    }
    return source.message || fallback;
  }
  if (isObject(source) && typeof source.message === 'string' && source.message.trim()) return source.message;
  return fallback;
}
