// Quote rules without UI or I/O: numbers, statuses and the lock, the editor's form and bodies.
import { addDays, parseLocalDate, toLocalDateString, todayLocal } from '@/core/lib/dates';
import { dueDateAfterIssueChange } from '@/sales/invoices/invoiceRules';
import { readDecimal } from '@/core/lib/money';
import { emptyLine, sentDecimal, type EditorLine } from '@/sales/invoices/invoiceForms';
import type { Quote } from '@/core/api/contract';

export interface QuoteItem {
  id?: number;
  description?: string;
  quantity?: number | string;
  unit_price?: number | string;
  total_price?: number | string;
}

export type { Quote };

export const QUOTE_STATUSES = ['draft', 'sent', 'accepted', 'declined', 'expired'] as const;
export const DEFAULT_TERMS = 'Valid for 7 days';

export function quoteId(quote: Pick<Quote, 'id'>): number {
  return quote.id;
}

/** The service's number, else "Q" + portfolio id + "-" + the id padded to four digits. */
export function quoteNumber(quote: Pick<Quote, 'id' | 'quote_number'>, portfolioId: string | number | undefined): string {
  if (quote.quote_number) return quote.quote_number;
  return `Q${portfolioId ?? ''}-${String(quoteId(quote) ?? '').padStart(4, '0')}`;
}

export function quoteStatus(quote: Pick<Quote, 'status'>): string {
  return String(quote.status || 'draft').toLowerCase();
}

/** Answered quotes are the client's word: they are no longer edited. */
export function isLocked(status: unknown): boolean {
  const s = String(status || 'draft').toLowerCase();
  return s === 'accepted' || s === 'declined';
}

export function lockMessage(status: unknown): string {
  return `This quote has been ${String(status || 'draft').toLowerCase()}. Editing is disabled.`;
}

export type StatusTone = 'positive' | 'negative' | 'neutral';
export function statusTone(status: string): StatusTone {
  if (status === 'accepted' || status === 'sent') return 'positive';
  if (status === 'declined') return 'negative';
  return 'neutral';
}

/** Up to three client lines of a list row: company, name, e-mail. */
export function clientLines(quote: Pick<Quote, 'client_company' | 'client_name' | 'client_email'>): string[] {
  return [quote.client_company, quote.client_name, quote.client_email].filter((line) => line !== '');
}

// ---- The editor ----

export interface QuoteForm {
  client_id: string;
  issue_date: string;
  expiry_date: string;
  /** Typed text, as the decimal entry keeps it. */
  tax_rate: string;
  discount_amount: string;
  /** Unit prices as typed include VAT; the service takes the VAT out of each line. */
  prices_include_vat: boolean;
  notes: string;
  terms: string;
  lines: EditorLine[];
}

export function newQuoteForm(today: string = todayLocal(), clientId = ''): QuoteForm {
  return {
    client_id: clientId,
    issue_date: today,
    expiry_date: toLocalDateString(addDays(parseLocalDate(today)!, 7)),
    tax_rate: '0',
    discount_amount: '',
    prices_include_vat: false,
    notes: '',
    terms: DEFAULT_TERMS,
    lines: [emptyLine()],
  };
}

/** An expiry that is missing, unreadable or before the issue date becomes issue + 7 days. */
export const expiryAfterIssueChange = dueDateAfterIssueChange;

const datePart = (value: unknown) => (typeof value === 'string' ? value.split('T')[0] : '');
const number = (value: unknown, fallback: number) => {
  const n = typeof value === 'number' ? value : Number.parseFloat(String(value ?? ''));
  return Number.isFinite(n) ? n : fallback;
};

export function formFromQuote(quote: Quote): QuoteForm {
  const lines = quote.items.map((item) => ({
    ...emptyLine(),
    description: item.description,
    quantity: String(item.quantity),
    unit_price: String(number(item.unit_price, 0)),
    ...(item.vat_code ? { vat_code: item.vat_code, vat_rate: item.vat_rate } : {}),
  }));
  return {
    client_id: quote.client_id === null ? '' : String(quote.client_id),
    issue_date: datePart(quote.issue_date),
    expiry_date: datePart(quote.expiry_date),
    tax_rate: String(quote.tax_rate),
    discount_amount: String(number(quote.discount_amount, 0)),
    prices_include_vat: quote.prices_include_vat ?? false,
    notes: quote.notes,
    terms: quote.terms,
    lines: lines.length > 0 ? lines : [emptyLine()],
  };
}

function items(form: QuoteForm) {
  return form.lines
    .filter((line) => line.description.trim() !== '')
    .map((line) => ({
      description: line.description.trim(),
      quantity: sentDecimal(line.quantity, '1'),
      unit_price: sentDecimal(line.unit_price),
      ...(line.vat_code ? { vat_code: line.vat_code } : {}),
    }));
}

const isSetNumber = (text: string) => (readDecimal(text) ?? 0) !== 0;

/** A new quote: each optional value only when set (a zero tax or discount is no value). */
export function createBody(form: QuoteForm): Record<string, unknown> {
  const body: Record<string, unknown> = {
    client_id: Number(form.client_id),
    issue_date: form.issue_date,
    items: items(form),
  };
  if (form.expiry_date) body.expiry_date = form.expiry_date;
  if (isSetNumber(form.tax_rate)) body.tax_rate = sentDecimal(form.tax_rate);
  if (isSetNumber(form.discount_amount)) body.discount_amount = sentDecimal(form.discount_amount);
  if (form.prices_include_vat) body.prices_include_vat = true;
  if (form.notes.trim()) body.notes = form.notes;
  if (form.terms.trim()) body.terms = form.terms;
  return body;
}

/**
 * An edit sends what the form shows, cleared values included (tax 0, empty notes, no expiry
 * as null), so clearing a field in the editor clears it at the service. Only the client and the
 * issue date, which a quote cannot be without, are left out when empty.
 */
export function updateBody(form: QuoteForm): Record<string, unknown> {
  const body: Record<string, unknown> = {
    expiry_date: form.expiry_date || null,
    tax_rate: sentDecimal(form.tax_rate),
    discount_amount: sentDecimal(form.discount_amount),
    prices_include_vat: form.prices_include_vat,
    notes: form.notes,
    terms: form.terms,
    items: items(form),
  };
  if (form.client_id) body.client_id = Number(form.client_id);
  if (form.issue_date) body.issue_date = form.issue_date;
  return body;
}
