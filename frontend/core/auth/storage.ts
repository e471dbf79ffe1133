/**
 * Local-storage keys of the signed-in state. Both the API client (every request reads the token
 * from here) and the session state use these; no React, so it is tested directly.
 */
import { isObject, type Json } from '@/core/lib/reply';

export interface TokenSet {
  access_token: string;
  refresh_token?: string;
  token_type?: string;
  expires_in?: number | string;
  [extra: string]: unknown;
}

/** Removed together at sign-out. */
export const SIGN_IN_KEYS = [
  'user',
  'portfolio',
  'availablePortfolios',
  'tokens',
  'access_token',
  'refresh_token',
  'token_type',
  'expires_in',
] as const;

export const REDIRECT_AFTER_LOGIN_KEY = 'redirectAfterLogin';

function storage(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null; // storage disabled by the browser
  }
}

export function readLocal(key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

// Writing may fail (quota, private mode); the session then simply lives in memory.
export function writeLocal(key: string, value: string): void {
  try {
    storage()?.setItem(key, value);
  } catch {
    /* ignored on purpose */
  }
}

export function removeLocal(key: string): void {
  try {
    storage()?.removeItem(key);
  } catch {
    /* ignored on purpose */
  }
}

export function writeLocalJson(key: string, value: unknown): void {
  writeLocal(key, JSON.stringify(value));
}

export function clearSignInKeys(): void {
  for (const key of SIGN_IN_KEYS) removeLocal(key);
}

/** "{type} {token}", with the type defaulting to Bearer and one stray trailing ":" dropped. */
export function formatAuthHeader(tokenType: unknown, accessToken: string): string {
  let type = typeof tokenType === 'string' && tokenType.trim() ? tokenType.trim() : 'Bearer';
  if (type.endsWith(':')) type = type.slice(0, -1).trim() || 'Bearer';
  return `${type} ${accessToken}`;
}

/** Older sign-ins stored the set nested under `tokens` or `message`. */
export function pickTokenSet(stored: unknown): Json | undefined {
  if (!isObject(stored)) return undefined;
  if (stored.access_token) return stored;
  if (stored.tokens !== undefined && stored.tokens !== null) return isObject(stored.tokens) ? stored.tokens : undefined;
  if (isObject(stored.message) && stored.message.access_token) return stored.message;
  return stored;
}

/** The Authorization value from storage, or undefined when nobody is signed in. */
export function getStoredAuthHeader(): string | undefined {
  const raw = readLocal('tokens');
  if (raw) {
    try {
      const set = pickTokenSet(JSON.parse(raw));
      if (set && typeof set.access_token === 'string' && set.access_token) {
        return formatAuthHeader(set.token_type, set.access_token);
      }
    } catch (error) {
      console.error('Error parsing stored tokens:', error);
    }
  }
  const accessToken = readLocal('access_token');
  if (accessToken) return formatAuthHeader(readLocal('token_type'), accessToken);
  return undefined;
}

/** The stored access token wherever an older sign-in put it. */
export function getStoredAccessToken(): string | undefined {
  const raw = readLocal('tokens');
  if (raw) {
    try {
      const parsed: unknown = JSON.parse(raw);
      const token =
        (isObject(parsed) && parsed.access_token) ||
        (isObject(parsed) && isObject(parsed.message) && parsed.message.access_token);
      if (typeof token === 'string' && token) return token;
    } catch {
      /* fall through to the plain copy */
    }
  }
  return readLocal('access_token') ?? undefined;
}

export function findStoredRefreshToken(): string | undefined {
  const raw = readLocal('tokens');
  if (raw) {
    const parsed: unknown = JSON.parse(raw); // a broken value is the caller's renewal failure
    const candidates = [
      getField(parsed, 'refresh_token'),
      getField(getField(parsed, 'tokens'), 'refresh_token'),
      getField(getField(parsed, 'message'), 'refresh_token'),
      getField(getField(getField(parsed, 'message'), 'tokens'), 'refresh_token'),
    ];
    const found = candidates.find((value) => typeof value === 'string' && value);
    if (typeof found === 'string') return found;
  }
  return readLocal('refresh_token') || undefined;
}

function getField(value: unknown, key: string): unknown {
  return isObject(value) ? value[key] : undefined;
}

/** Stores the set as "tokens" plus the plain-text copies of its fields. */
export function storeTokenSet(tokens: TokenSet): void {
  writeLocalJson('tokens', tokens);
  writeLocal('access_token', tokens.access_token);
  if (tokens.refresh_token !== undefined && tokens.refresh_token !== null)
    writeLocal('refresh_token', String(tokens.refresh_token));
  if (tokens.token_type !== undefined && tokens.token_type !== null) writeLocal('token_type', String(tokens.token_type));
  if (tokens.expires_in !== undefined && tokens.expires_in !== null) writeLocal('expires_in', String(tokens.expires_in));
}
