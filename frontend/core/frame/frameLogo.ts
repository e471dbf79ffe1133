// The portfolio logo address shown in the top bar, with a version query so a new upload is not
// hidden by the browser cache.

export interface LogoSource {
  logo_url?: string | null;
  logo_version?: string | number | null;
  updated_at?: string | number | null;
}

function versionValue(raw: string | number): string {
  // Only calendar timestamps become milliseconds; counters such as 3 or "r7" stay as they are
  // (the engine's lenient date parser would read "3" as March 2001).
  if (typeof raw === 'number' || !/^\d{4}-\d{2}-\d{2}/.test(raw)) return String(raw);
  const ms = Date.parse(raw);
  return Number.isNaN(ms) ? raw : String(ms);
}

export function frameLogoUrl(
  portfolio: LogoSource | null | undefined,
  toPublicUrl: (path: string) => string | null | undefined,
): string {
  const stored = portfolio?.logo_url;
  if (!stored) return '';
  const path = stored.replace(/\\\//g, '/');
  let address = path;
  try {
    address = toPublicUrl(path) || path;
  } catch {
    address = path;
  }
  const version = portfolio?.logo_version ?? portfolio?.updated_at;
  if (version === null || version === undefined || version === '') return address;
  const query = `v=${encodeURIComponent(versionValue(version))}`;
  return address + (address.includes('?') ? '&' : '?') + query;
}
