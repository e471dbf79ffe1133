import { isObject, type Json } from '@/core/lib/reply';

/** The payload of a JWT (base64url, padding optional), or null when it cannot be read. */
export function decodeJwtPayload(token: string | null | undefined): Json | null {
  if (!token) return null;
  const part = token.split('.')[1];
  if (!part) return null;
  try {
    let base64 = part.replace(/-/g, '+').replace(/_/g, '/');
    while (base64.length % 4 !== 0) base64 += '=';
    const binary = atob(base64);
    const bytes = Uint8Array.from(binary, (ch) => ch.charCodeAt(0));
    const payload: unknown = JSON.parse(new TextDecoder().decode(bytes));
    return isObject(payload) ? payload : null;
  } catch {
    return null;
  }
}

/** Expired at or after `exp`; unreadable counts as expired, no `exp` as valid. */
export function isTokenExpired(token: string | null | undefined, now: number = Date.now()): boolean {
  const payload = decodeJwtPayload(token);
  if (!payload) return true;
  if (payload.exp === undefined || payload.exp === null) return false;
  const exp = Number(payload.exp);
  if (!Number.isFinite(exp)) return true;
  return now >= exp * 1000;
}
