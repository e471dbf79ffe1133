// The client page's reading of replies, search, dates, money and badges; no UI, no I/O.
import { isObject, pick, pickArray, type Json } from '@/core/lib/reply';
import type { Client } from './clientRules';

export interface ClientDetails {
  client?: Client;
  invoices?: Json[] | { items?: Json[] };
  services?: Json[];
  financial_summary?: {
    totals?: { gross_billed?: unknown; billed_paid?: unknown; outstanding?: unknown };
    counts?: {
      total_invoices?: number;
      paid?: { count?: number; amount?: unknown };
      pending?: { count?: number; amount?: unknown };
      draft?: { count?: number; amount?: unknown };
      overdue?: { count?: number; amount?: unknown };
    };
    dates?: { last_invoice?: string | null; last_payment?: string | null };
  };
}

const holder = (reply: unknown): unknown => {
  const data = pick(reply, 'data');
  return data !== undefined ? data : reply;
};

/** The details object: the reply's `data` when present, else the reply. */
export function readDetails(reply: unknown): ClientDetails | null {
  const found = holder(reply);
  return isObject(found) ? (found as ClientDetails) : null;
}

export function detailsInvoices(details: ClientDetails | null): Json[] {
  const invoices = details?.invoices;
  if (Array.isArray(invoices)) return invoices;
  return isObject(invoices) && Array.isArray(invoices.items) ? invoices.items : [];
}

const payload = (reply: unknown): unknown => pick(reply, 'data') ?? pick(reply, 'message') ?? reply;

export interface PagedRows {
  rows: Json[];
  total: number;
}

/** A paged reply's rows under the first of `keys`, and its total (else the rows received). */
export function readPaged(reply: unknown, ...keys: string[]): PagedRows {
  const source = payload(reply);
  const rows = pickArray<Json>(source, ...keys);
  const total = Number(pick(source, 'pagination.total', 'total'));
  return { rows, total: Number.isFinite(total) ? total : rows.length };
}

export function pageCount(total: number, pageSize: number): number {
  return Math.max(1, Math.ceil(total / pageSize));
}

/** Rows any of whose `fields` contains `query`, in any letter case. */
export function searchRows<T extends Json>(rows: readonly T[], query: string, fields: readonly string[]): T[] {
  const needle = query.trim().toLowerCase();
  if (!needle) return [...rows];
  return rows.filter((row) =>
    fields.some((field) => {
      const value = row[field];
      return value !== undefined && value !== null && String(value).toLowerCase().includes(needle);
    }),
  );
}

export function clientTitle(client: Client | undefined): string {
  if (!client) return 'Client';
  const c = client as Json;
  const company = (c.company_name as string) || (c.company as string);
  if (company) return company;
  return [c.first_name, c.last_name].filter(Boolean).join(' ') || 'Client';
}

/** "2025-03-05 14:30:00" reads as a date-time; other texts as the platform reads them. */
export function parseServiceDate(value: unknown): Date | null {
  if (value === undefined || value === null || value === '') return null;
  let text = String(value);
  if (text.includes(' ') && !text.includes('T')) text = text.replace(' ', 'T');
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? null : date;
}

export function showDate(value: unknown, withTime = false): string {
  if (value === undefined || value === null || value === '') return '—';
  const date = parseServiceDate(value);
  if (!date) return String(value);
  return withTime
    ? date.toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' })
    : date.toLocaleDateString(undefined, { dateStyle: 'medium' });
}

/** Money on this page: currency style when a currency is known, else two decimals; raw text otherwise. */
export function showMoney(value: unknown, currency?: string): string {
  if (value === undefined || value === null || value === '') return '-';
  const n = typeof value === 'number' ? value : Number.parseFloat(String(value));
  if (!Number.isFinite(n)) return String(value);
  if (currency) {
    try {
      return new Intl.NumberFormat(undefined, { style: 'currency', currency }).format(n);
    } catch {
      // an unknown currency code: fall through to the plain number
    }
  }
  return n.toFixed(2);
}

export function pageCurrency(portfolio: Record<string, unknown> | null | undefined): string {
  const settings = isObject(portfolio?.settings) ? portfolio.settings : {};
  return String(settings.currency || portfolio?.currency || 'ZAR').toUpperCase();
}

export type Tone = 'positive' | 'negative' | 'neutral';
export function badgeTone(status: unknown): Tone {
  const s = String(status ?? '').toLowerCase();
  if (s === 'paid' || s === 'active') return 'positive';
  if (s === 'overdue' || s === 'unpaid' || s === 'failed') return 'negative';
  return 'neutral';
}
