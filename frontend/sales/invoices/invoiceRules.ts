// Invoice rules without UI or I/O: document totals, numbers, dates, statuses and the list footer.
import { addDays, parseLocalDate, toLocalDateString } from '@/core/lib/dates';
import { toAmount } from '@/core/lib/money';

export interface InvoiceItem {
  id?: number;
  description?: string;
  quantity?: number | string;
  unit_price?: number | string;
  total_price?: number | string;
  service_id?: number | string | null;
  sort_order?: number;
  vat_code?: string;
  vat_rate?: number;
}

export interface Payment {
  id?: number;
  amount?: number | string;
  payment_date?: string;
  payment_method?: string;
  notes?: string;
  created_at?: string;
}

import type { Invoice } from '@/core/api/contract';

export type { Invoice };

/** Money is rounded half-up (away from zero) to the cent, as the service stores it. */
export function roundCents(value: number): number {
  const cents = Math.round(Math.abs(value) * 100 + 1e-7);
  return (Math.sign(value) * cents) / 100 || 0;
}

export interface DocumentLine {
  quantity: number | string;
  unit_price: number | string;
  /** The line's VAT rate in percent; without it the document's rate applies. */
  vat_rate?: number | string | null;
}

export interface DocumentTotals {
  subtotal: number;
  tax: number;
  total: number;
}

/** value × numerator / denominator rounded half-up (away from zero), in whole cents. */
function shareHalfUp(value: number, numerator: number, denominator: number): number {
  const magnitude = Math.floor((2 * Math.abs(value) * numerator + denominator) / (2 * denominator));
  return Math.sign(value) * magnitude || 0;
}

/**
 * The service's document totals, mirrored for the preview: each line rounded to the cent, the
 * fixed discount shared across the lines in proportion to their amounts (shares rounded down,
 * the cents left over to the largest line) before VAT, then VAT per line, half-up. With prices
 * that include VAT the discount does too and each line's VAT is gross × rate / (100 + rate).
 */
export function documentTotals(
  lines: readonly DocumentLine[],
  taxPercent: number | string,
  discount: number | string,
  pricesIncludeVat = false,
): DocumentTotals {
  const amounts = lines.map((line) => Math.round(lineTotal(line) * 100));
  const subtotal = amounts.reduce((sum, cents) => sum + cents, 0);
  const discountCents = Math.round(toAmount(discount) * 100);
  const shares = amounts.map((cents) => (subtotal > 0 ? Math.floor((discountCents * cents) / subtotal) : 0));
  let largest = 0;
  amounts.forEach((cents, i) => {
    if (cents > amounts[largest]) largest = i;
  });
  if (amounts.length > 0) shares[largest] += discountCents - shares.reduce((sum, cents) => sum + cents, 0);
  let tax = 0;
  // Without lines the discount has nothing to share: it stands alone, and the total goes below zero.
  let total = amounts.length === 0 ? -discountCents : 0;
  lines.forEach((line, i) => {
    const rate = line.vat_rate === undefined || line.vat_rate === null ? taxPercent : line.vat_rate;
    const bp = Math.round(toAmount(rate) * 100);
    const after = amounts[i] - shares[i];
    const vat = pricesIncludeVat ? shareHalfUp(after, bp, 10000 + bp) : shareHalfUp(after, bp, 10000);
    tax += vat;
    total += pricesIncludeVat ? after : after + vat;
  });
  return { subtotal: subtotal / 100, tax: tax / 100, total: total / 100 };
}

export function lineTotal(line: DocumentLine): number {
  return roundCents(toAmount(line.quantity) * toAmount(line.unit_price));
}

/** The due date a changed issue date leaves: kept when still valid and not earlier, else issue + 7 days. */
export function dueDateAfterIssueChange(issueDate: string, dueDate: string): string {
  const issue = parseLocalDate(issueDate);
  if (!issue) return dueDate;
  const due = parseLocalDate(dueDate);
  if (due && due >= issue) return dueDate;
  return toLocalDateString(addDays(issue, 7));
}

/** The due date by the client's payment terms ("Net 30": 30 days after the issue date; 0 is on receipt). */
export function dueDateByTerms(issueDate: string, paymentTermsDays: number | null | undefined): string {
  const issue = parseLocalDate(issueDate);
  if (!issue) return issueDate;
  const days = Number.isFinite(paymentTermsDays) && (paymentTermsDays ?? 0) > 0 ? Number(paymentTermsDays) : 0;
  return toLocalDateString(addDays(issue, days));
}

const PAID_WORDS = new Set(['paid', 'complete', 'settled']);

export function isPaid(status: unknown): boolean {
  return PAID_WORDS.has(String(status ?? '').toLowerCase());
}

/** Issued (sent, pending, paid): it has posted, and is voided rather than deleted. */
export function isIssued(invoice: { status?: string; stored_status?: string }): boolean {
  const status = String(invoice.stored_status ?? invoice.status ?? '').toLowerCase();
  return status !== 'draft' && status !== 'void';
}

export function isVoid(invoice: { status?: string; stored_status?: string }): boolean {
  return String(invoice.stored_status ?? invoice.status ?? '').toLowerCase() === 'void';
}

/** Not paid and due before today (local calendar day); the service's own "overdue" counts too. */
export function isOverdue(invoice: { status: string; due_date: string }, today: string): boolean {
  const status = String(invoice.status ?? '').toLowerCase();
  if (status === 'overdue') return true;
  if (isPaid(status) || status === 'void') return false;
  const due = parseLocalDate(invoice.due_date);
  const now = parseLocalDate(today);
  return due !== null && now !== null && due < now;
}

export function capitalise(text: unknown): string {
  const value = String(text ?? '');
  return value.charAt(0).toUpperCase() + value.slice(1).toLowerCase();
}

/** The status a list row shows: "Overdue" when past due, else the stored one with a capital. */
export function statusLabel(invoice: { status: string; due_date: string }, today: string): string {
  return isOverdue(invoice, today) ? 'Overdue' : capitalise(invoice.status);
}

/** "Showing 1-20 of 43 invoices"; first is 0 without rows. */
export function pagerFooter(page: number, perPage: number, total: number): string {
  const first = total === 0 ? 0 : (page - 1) * perPage + 1;
  const last = Math.min(total, page * perPage);
  return `Showing ${first}-${last} of ${total} ${total === 1 ? 'invoice' : 'invoices'}`;
}

export function clientDisplayName(invoice: Pick<Invoice, 'client_company' | 'client_name'>): string {
  return invoice.client_company || invoice.client_name || '—';
}

/** The signed-in path of the public payment page, by the invoice's public token (never its id). */
export function publicPaymentPath(token: string): string {
  return `/public/invoice/${encodeURIComponent(token)}/pay`;
}

/** The portfolio's currency, else its settings' currency, else rand. */
export function portfolioCurrency(portfolio: Record<string, unknown> | null | undefined): string {
  const settings =
    portfolio?.settings && typeof portfolio.settings === 'object' ? (portfolio.settings as Record<string, unknown>) : {};
  return String(portfolio?.currency || settings.currency || 'ZAR');
}
