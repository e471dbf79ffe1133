// The sidebar's expanded/collapsed state survives reloads in a cookie.

export const SIDEBAR_COOKIE = 'sidebar:state';
const MAX_AGE_SECONDS = 60 * 60 * 24 * 7;

export function parseSidebarCookie(cookieHeader: string): boolean | null {
  for (const part of cookieHeader.split(';')) {
    const eq = part.indexOf('=');
    if (eq < 0) continue;
    if (part.slice(0, eq).trim() !== SIDEBAR_COOKIE) continue;
    const value = part.slice(eq + 1).trim();
    if (value === 'true') return true;
    if (value === 'false') return false;
  }
  return null;
}

export function sidebarCookieString(open: boolean): string {
  return `${SIDEBAR_COOKIE}=${open}; path=/; max-age=${MAX_AGE_SECONDS}`;
}

export function readSidebarOpen(): boolean {
  try {
    return parseSidebarCookie(document.cookie) ?? true;
  } catch {
    return true;
  }
}

export function writeSidebarOpen(open: boolean): void {
  try {
    document.cookie = sidebarCookieString(open);
  } catch {
    /* cookies disabled: the state lasts for this page only */
  }
}
