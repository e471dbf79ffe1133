/**
 * Reading a `BusinessReport` and deriving its shares, ratios and advice. The report views and the
 * business report document both show these, so they are worked out once, here.
 */
import { formatMoney, formatNumber } from '@/core/lib/money';
import { isObject, type Json } from '@/core/lib/reply';

/** Numbers arrive as numbers or numeric text; anything else is undefined. */
export function num(value: unknown): number | undefined {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
  return Number.isFinite(n) ? n : undefined;
}
export const n0 = (value: unknown) => num(value) ?? 0;

export function section(report: Json, name: string): Json | undefined {
  const sections = isObject(report.sections) ? report.sections : undefined;
  const found = sections?.[name];
  return isObject(found) ? found : undefined;
}

export const list = (value: unknown): Json[] => (Array.isArray(value) ? value.filter(isObject) : []);

export function portfolioData(report: Json): Json {
  const basics = section(report, 'portfolio_basics');
  return isObject(basics?.data) ? basics.data : {};
}

export const reportCurrency = (report: Json) => {
  const currency = portfolioData(report).currency;
  return typeof currency === 'string' && currency ? currency : 'ZAR';
};

/** Currency amounts in the portfolio's currency (rand in en-ZA). */
export const moneyOf = (report: Json) => (value: unknown) => formatMoney(n0(value), reportCurrency(report));

/** Plain figures in the user's own number format. */
export const plainNumber = (value: unknown) => formatNumber(n0(value));

export const share = (part: number, whole: number) => (whole > 0 ? Math.round((part / whole) * 100) : 0);

export interface StatusEntry {
  name: string;
  count: number;
  amount: number;
  share: number;
}

export function statusEntries(invoices: Json | undefined): StatusEntry[] {
  const byStatus = isObject(invoices?.by_status) ? invoices.by_status : {};
  const rows = Object.entries(byStatus).map(([name, v]) => ({
    name,
    count: n0(isObject(v) ? v.count : undefined),
    amount: n0(isObject(v) ? v.amount : undefined),
  }));
  const total = rows.reduce((sum, r) => sum + r.count, 0);
  return rows.map((r) => ({ ...r, share: share(r.count, total) }));
}

/**
 * Invoice totals. "Overdue %" is the overdue count over the counted invoices; with none counted
 * it is 0 (a share above 100 % would mean nothing), and it never passes 100.
 */
export function invoiceTotals(invoices: Json | undefined) {
  const entries = statusEntries(invoices);
  const count = entries.reduce((sum, r) => sum + r.count, 0);
  const amount = entries.reduce((sum, r) => sum + r.amount, 0);
  const overdue = isObject(invoices?.overdue) ? invoices.overdue : {};
  const overdueCount = n0(overdue.count);
  return {
    count: Math.round(count),
    amount,
    overdueCount,
    overdueAmount: n0(overdue.amount),
    overduePct: count > 0 ? Math.min(100, share(overdueCount, count)) : 0,
  };
}

export interface MonthBar {
  label: string;
  count: number;
  amount: number;
  pctOfMax: number;
}

export function monthBars(invoices: Json | undefined): MonthBar[] {
  const months = list(invoices?.monthly_last_12);
  const amounts = months.map((m) => n0(m.amount));
  const max = Math.max(1, ...amounts);
  return months.map((m, i) => ({
    label: typeof m.ym === 'string' && m.ym ? m.ym.replace('-', '/') : '—',
    count: n0(m.c ?? m.count),
    amount: amounts[i],
    pctOfMax: Math.round((amounts[i] / max) * 100),
  }));
}

export function outstandingRatio(revenue: Json | undefined): number {
  const given = num(revenue?.outstanding_ratio_pct);
  if (given !== undefined) return Math.round(given);
  return share(n0(revenue?.outstanding), n0(revenue?.total_billed));
}

export const RATIO_BANDS = 'Healthy <40%  |  Watch 40–70%  |  Critical >70%';

export function ratioAdvice(ratio: number): string {
  if (ratio > 70) return 'Critical: Immediate follow-up recommended.';
  if (ratio > 40) return 'Watch: Improve collections to reduce risk.';
  return 'Healthy: Maintain current follow-up cadence.';
}

export function clientFigures(clients: Json | undefined) {
  const total = n0(clients?.total_clients);
  const overdue = n0(clients?.clients_with_overdue_invoices);
  return { total, overdue, overduePct: share(overdue, total) };
}

export function topClients(clients: Json | undefined) {
  const rows = list(clients?.top_clients).map((c) => ({
    name: String(c.name ?? c.client_name ?? `Client ${c.id ?? c.client_id ?? '?'}`),
    revenue: n0(c.revenue),
  }));
  const max = Math.max(1, ...rows.map((r) => r.revenue));
  return rows.map((r) => ({ ...r, share: Math.round((r.revenue / max) * 100) }));
}

export function serviceList(services: Json | undefined): Json[] | undefined {
  const found = [services?.list, services?.services, services?.data].find(Array.isArray);
  return found ? list(found) : undefined;
}

export function serviceRow(s: Json, money: (value: unknown) => string) {
  const rate = num(s.rate);
  return {
    name: String(s.name ?? s.service_name ?? '—'),
    category: String(s.category || '—'),
    rate: rate === undefined ? '—' : money(rate),
    unit: String(s.unit || s.rate_unit || '—'),
    status: s.is_active === true || s.is_active === 1 || s.status === 'active' ? 'Active' : 'Inactive',
  };
}

export function topServices(services: Json | undefined) {
  const rows = list(services?.top_services).map((s) => ({
    name: String(s.name ?? s.service_name ?? `Service ${s.id ?? s.service_id ?? ''}`),
    value: n0(s.revenue ?? s.usage),
  }));
  const max = Math.max(1, ...rows.map((r) => r.value));
  return rows.map((r) => ({ ...r, share: Math.round((r.value / max) * 100) }));
}

export const serviceTotal = (services: Json | undefined) => num(services?.total_services) ?? num(services?.count);

export const riskFlags = (report: Json): string[] => {
  const flags = (report.sections as Json | undefined)?.risk_flags;
  return Array.isArray(flags) ? flags.map(String) : [];
};
