/**
 * The affiliate view's rules: share addresses of referral codes, money in cents, reading the
 * service's replies, sorting and the payout amount entry. Pure, so they are tested directly.
 */
import { isObject, pick, pickArray, pickObject, type Json } from '@/core/lib/reply';
import { decimalProblem, decimalText } from '@/core/lib/money';

export interface AffiliateStats {
  clicks?: number;
  conversions?: number;
  links?: number;
  balance_cents?: number;
  commission_percent?: number;
  currency?: string;
  link_base?: string;
  marketing_asset_base?: string;
}

export interface AffiliateBalance {
  balance_cents?: number;
  commission_percent?: number;
  currency?: string;
}

export interface AffiliateLink {
  id?: string | number;
  code: string;
  destination_url?: string | null;
  public_url?: string | null;
  clicks?: number;
  conversions?: number;
  active?: boolean;
  created_at?: string | null;
}

export interface AffiliateEarning {
  id?: string | number;
  created_at?: string | null;
  type?: string;
  amount_cents?: number;
  status?: string;
  user_name?: string | null;
  user_email?: string | null;
  link_code?: string | null;
}

export interface AffiliatePayout {
  id?: string | number;
  requested_at?: string | null;
  created_at?: string | null;
  amount_cents?: number;
  currency?: string | null;
  method?: string;
  destination?: string | null;
  status?: string;
  processed_at?: string | null;
}

export interface Campaign {
  utm_source?: string;
  utm_medium?: string;
  utm_campaign?: string;
}

const CAMPAIGN_KEYS = ['utm_source', 'utm_medium', 'utm_campaign'] as const;

function addCampaign(url: URL, campaign: Campaign): void {
  for (const key of CAMPAIGN_KEYS) {
    const value = campaign[key]?.trim();
    if (value) url.searchParams.set(key, value);
  }
}

/** The share address of a code: on the link's own destination when it has one, else on the link base. */
export function affiliateLinkUrl(
  code: string,
  destination: string | null | undefined,
  campaign: Campaign,
  linkBase: string,
): string {
  const encoded = encodeURIComponent(code);
  if (destination) {
    try {
      const url = new URL(destination.split('{code}').join(encoded));
      url.searchParams.set('aff', code);
      addCampaign(url, campaign);
      return url.toString();
    } catch {
      // not an address: fall back to the link base
    }
  }
  const base = linkBase.trim();
  try {
    if (base.includes('{code}')) {
      const filled = base.split('{code}').join(encoded);
      try {
        const url = new URL(filled);
        addCampaign(url, campaign);
        return url.toString();
      } catch {
        return filled;
      }
    }
    const joined = base.endsWith('aff=') ? `${base}${encoded}` : `${base}${base.includes('?') ? '&' : '?'}aff=${encoded}`;
    const url = new URL(joined);
    addCampaign(url, campaign);
    return url.toString();
  } catch {
    return `${base}${encoded}`;
  }
}

/** The default link base: the public sign-up page with `aff` ending the address. */
export function defaultLinkBase(publicBase: string): string {
  return `${publicBase.replace(/\/+$/, '')}/signup?aff=`;
}

/** A link row's share address: the service's ready-made one, else built from the base. */
export function rowShareUrl(link: AffiliateLink, linkBase: string): string {
  return link.public_url || affiliateLinkUrl(link.code, link.destination_url, {}, linkBase);
}

/** Cents in the given currency ("USD" when none); a currency the engine rejects as "12.34 XYZ". */
export function formatCents(cents: unknown, currency?: string | null): string {
  const code = currency || 'USD';
  const amount = (typeof cents === 'number' && Number.isFinite(cents) ? cents : Number(cents) || 0) / 100;
  try {
    return new Intl.NumberFormat(undefined, { style: 'currency', currency: code }).format(amount);
  } catch {
    return `${amount.toFixed(2)} ${code}`;
  }
}

/** The payout rule: rand above zero with at most two decimals. */
export const PAYOUT_RULE = { min: 0, aboveMin: true, decimals: 2, required: true };

/** The payout entry in rand ("12,50") as whole cents; null unless it passes the payout rule. */
export function readPayoutAmount(entry: string): number | null {
  if (decimalProblem(entry, PAYOUT_RULE) !== null) return null;
  const [whole, fraction = ''] = (decimalText(entry) ?? '').split('.');
  const cents = Number(whole || '0') * 100 + Number(fraction.padEnd(2, '0'));
  return Number.isSafeInteger(cents) && cents > 0 ? cents : null;
}

function timeOf(value: unknown): number {
  if (typeof value !== 'string' && typeof value !== 'number') return 0;
  const time = new Date(value).getTime();
  return Number.isFinite(time) ? time : 0;
}

/** Newest first; a missing or unreadable time counts as the oldest. */
export function newestFirst<T>(items: readonly T[], timeOfItem: (item: T) => unknown): T[] {
  return [...items].sort((a, b) => timeOf(timeOfItem(b)) - timeOf(timeOfItem(a)));
}

export const payoutTime = (p: AffiliatePayout) => p.requested_at || p.created_at;

/** The payload of a reply: `data`, else `message` when it is an object, else the reply. */
export function payloadOf<T extends object = Json>(reply: unknown): T {
  return (pickObject<T>(reply, 'data', 'message') ?? (isObject(reply) ? reply : {})) as T;
}

export const readLinks = (reply: unknown) => pickArray<AffiliateLink>(reply, 'data.links', 'message.links', 'links');
export const readPayouts = (reply: unknown) => pickArray<AffiliatePayout>(reply, 'data.payouts', 'message.payouts', 'payouts');

export interface EarningsPage {
  earnings: AffiliateEarning[];
  totalCents: number;
  /** Number of earnings over every page, when the service says. */
  count: number | null;
}

export function readEarnings(reply: unknown): EarningsPage {
  const payload = payloadOf(reply);
  const count = Number(pick(payload, 'total'));
  return {
    earnings: pickArray<AffiliateEarning>(payload, 'earnings'),
    totalCents: Number(pick(payload, 'total_cents')) || 0,
    count: Number.isFinite(count) ? count : null,
  };
}

/** The figure cards: the balance reply counts only when it carries `balance_cents`. */
export function figures(stats: AffiliateStats, balance: AffiliateBalance | null, linkCount: number) {
  const useBalance = balance && balance.balance_cents !== undefined && balance.balance_cents !== null;
  return {
    clicks: stats.clicks ?? 0,
    conversions: stats.conversions ?? 0,
    links: stats.links ?? linkCount,
    balanceCents: (useBalance ? balance.balance_cents : stats.balance_cents) ?? 0,
    commissionPercent: (useBalance ? balance.commission_percent : undefined) ?? stats.commission_percent ?? 0,
  };
}

/** The portfolio's currency setting, else its currency, else the balance's, else the stats', else rand. */
export function displayCurrency(
  portfolio: Json | null | undefined,
  balance: AffiliateBalance | null,
  stats: AffiliateStats | null,
): string {
  const settings = isObject(portfolio?.settings) ? portfolio.settings : {};
  const found = [settings.currency, portfolio?.currency, balance?.currency, stats?.currency].find(
    (c) => typeof c === 'string' && c.trim() !== '',
  );
  return (found as string | undefined) ?? 'ZAR';
}

/** The title of a failed load: a lost session is named as such. */
export function loadFailureTitle(message: string): string {
  return /401|unauthorized/i.test(message) ? 'Please sign in again' : 'Failed to load affiliates';
}

/** Banners drawn for the product, shipped with the front end under /assets/marketing/. */
export const MARKETING_PICTURES = [1, 2, 3].map((n) => `Marketing ${n}.svg`);

/** A marketing picture's address under the asset host. */
export function marketingUrl(host: string, name: string): string {
  return `${host.replace(/\/+$/, '')}/assets/marketing/${encodeURIComponent(name)}`;
}

/** The file name a download is saved under: the address's last segment, decoded. */
export function downloadName(url: string): string {
  try {
    const last = new URL(url).pathname.split('/').pop() ?? '';
    return decodeURIComponent(last) || 'marketing.jpg';
  } catch {
    return 'marketing.jpg';
  }
}
