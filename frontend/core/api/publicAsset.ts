// Addresses of files the service serves publicly (logos, avatars, brand images). Stored paths look
// like "/uploads/logos/a.png"; some replies give the served form "/public/uploads/logos/a.png".
// Both end up under "{API base}/public/..." exactly once.

/** A version as the text of the `v` query that makes the browser fetch a replaced file afresh. */
function versionText(raw: string | number): string {
  // Only calendar timestamps become milliseconds; counters such as 3 or "r7" stay as they are
  // (the engine's lenient date parser would read "3" as March 2001).
  if (typeof raw === 'number' || !/^\d{4}-\d{2}-\d{2}/.test(raw)) return String(raw);
  const ms = Date.parse(raw);
  return Number.isNaN(ms) ? raw : String(ms);
}

/** The public address of `path` under `apiBase`; absolute addresses pass; undefined without a path. */
export function buildPublicAssetUrl(apiBase: string, path: unknown, version?: string | number | null): string | undefined {
  if (typeof path !== 'string' || path.trim() === '') return undefined;
  const clean = path.trim().replace(/\\\//g, '/');
  let url: string;
  if (/^https?:\/\//i.test(clean)) {
    url = clean;
  } else {
    const relative = clean.startsWith('/') ? clean : `/${clean}`;
    const served = relative.startsWith('/public/') ? relative : `/public${relative}`;
    url = apiBase.replace(/\/+$/, '') + served;
  }
  if (version === undefined || version === null || version === '') return url;
  return `${url}${url.includes('?') ? '&' : '?'}v=${encodeURIComponent(versionText(version))}`;
}

/** Any record with a logo: a session portfolio or a portfolio read from the service. */
export interface LogoSource {
  logo_url?: unknown;
  logo_version?: unknown;
  updated_at?: unknown;
}

/** A portfolio's logo address with its version (logo_version, else updated_at); '' without a logo. */
export function buildLogoUrl(apiBase: string, record: LogoSource | Record<string, unknown> | null | undefined): string {
  const portfolio = record as LogoSource | null | undefined;
  const version = portfolio?.logo_version ?? portfolio?.updated_at;
  const usable = typeof version === 'string' || typeof version === 'number' ? version : undefined;
  return buildPublicAssetUrl(apiBase, portfolio?.logo_url, usable) ?? '';
}
