import { API_BASE_URL } from '@/core/config';

// Logo addresses for the portfolio views. Stored paths under the upload folders are served from the
// service's public file base; a version query makes the browser fetch a replaced logo afresh.

const PUBLIC_FOLDERS = ['/uploads/', '/avatars/', '/logos/', '/storage/'];

/** A version turned into the text of the `v` query: date texts become their millisecond value. */
export function logoVersionText(version: unknown): string {
  if (typeof version === 'number') return String(version);
  const text = String(version);
  // Bare digits are already a millisecond stamp; the date parser would read them as a year.
  if (/^\d+$/.test(text.trim())) return text;
  const time = Date.parse(text);
  return Number.isNaN(time) ? text : String(time);
}

/** The logo address for `path` under the API base `apiBase`, with an optional cache-busting version. */
export function buildPortfolioLogoUrl(path: unknown, version: unknown, apiBase: string): string {
  if (typeof path !== 'string' || path.trim() === '') return '';
  let url: string;
  if (/^https?:\/\//i.test(path)) {
    url = path;
  } else {
    let relative = path.startsWith('/') ? path : `/${path}`;
    if (!relative.startsWith('/public/') && PUBLIC_FOLDERS.some((folder) => relative.startsWith(folder))) {
      relative = `/public${relative}`;
    }
    url = apiBase.replace(/\/+$/, '') + relative;
  }
  if (version === undefined || version === null || version === '') return url;
  return `${url}${url.includes('?') ? '&' : '?'}v=${encodeURIComponent(logoVersionText(version))}`;
}

/** The logo address of a portfolio's stored path under this front end's API base. */
export function portfolioLogoUrl(path: unknown, version?: unknown): string {
  return buildPortfolioLogoUrl(path, version, API_BASE_URL);
}
