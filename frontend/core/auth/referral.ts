/**
 * The referral code a visitor arrived with, kept until it is used by a sign-up or sign-in, or
 * until it is 30 days old: a code left behind would credit the affiliate with the next sign-up
 * in this browser, which they did not refer.
 */
import { readLocal, removeLocal, writeLocalJson } from './storage';

const KEY = 'affiliate_code';
export const REFERRAL_LIFETIME_MS = 30 * 24 * 60 * 60 * 1000;

export function rememberReferral(code: string, now = Date.now()): void {
  writeLocalJson(KEY, { code, saved_at: now });
}

/** The remembered code while it is fresh; an expired or unreadable one is dropped. */
export function activeReferral(now = Date.now()): string | null {
  const raw = readLocal(KEY);
  if (!raw) return null;
  try {
    const stored: unknown = JSON.parse(raw);
    if (typeof stored === 'object' && stored !== null) {
      const { code, saved_at: savedAt } = stored as { code?: unknown; saved_at?: unknown };
      if (typeof code === 'string' && typeof savedAt === 'number' && now - savedAt >= 0 && now - savedAt < REFERRAL_LIFETIME_MS)
        return code;
    }
  } catch {
    /* a plain code from before the expiry was kept: its age is unknown */
  }
  removeLocal(KEY);
  return null;
}

/** Once an account signs in or is created in this browser, the code has done its work. */
export function forgetReferral(): void {
  removeLocal(KEY);
}
