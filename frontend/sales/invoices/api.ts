// A portfolio's invoices: list and summary, one invoice, its writes, payments, credit and PDF.
import { http, seg, withQuery } from '@/core/api';
import { isObject, pick, pickArray, pickObject } from '@/core/lib/reply';
import type { Invoice } from './invoiceRules';

type Id = string | number;

export interface InvoiceQuery {
  page?: number;
  per_page?: number;
  search?: string;
  status?: string;
}

export interface PaymentBody {
  amount: number;
  payment_date: string;
  payment_method: string;
  notes?: string;
}

const invoicesPath = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/invoices`;
const invoicePath = (portfolioId: Id, invoiceId: Id) => `${invoicesPath(portfolioId)}/${seg(invoiceId)}`;

export const invoicesApi = {
  list: (portfolioId: Id, query: InvoiceQuery = {}) =>
    http.request(withQuery(invoicesPath(portfolioId), { page: 1, per_page: 20, ...query, search: query.search?.trim() })),
  summary: (portfolioId: Id) => http.request(`${invoicesPath(portfolioId)}/summary`),
  get: (portfolioId: Id, invoiceId: Id) => http.request(invoicePath(portfolioId, invoiceId)),
  create: (portfolioId: Id, body: Record<string, unknown>) => http.sendJson('POST', invoicesPath(portfolioId), body),
  update: (portfolioId: Id, invoiceId: Id, body: Record<string, unknown>) =>
    http.sendJson('PATCH', invoicePath(portfolioId, invoiceId), body),
  remove: (portfolioId: Id, invoiceId: Id) => http.request(invoicePath(portfolioId, invoiceId), { method: 'DELETE' }),
  resend: (portfolioId: Id, invoiceId: Id) => http.sendJson('POST', `${invoicePath(portfolioId, invoiceId)}/resend`, {}),
  remind: (portfolioId: Id, invoiceId: Id) => http.sendJson('POST', `${invoicePath(portfolioId, invoiceId)}/reminder`, {}),
  recordPayment: (portfolioId: Id, invoiceId: Id, body: PaymentBody) =>
    http.sendJson('POST', `${invoicePath(portfolioId, invoiceId)}/record-payment`, body),
  applyCredit: (portfolioId: Id, invoiceId: Id, body: { amount: number; payment_date?: string }) =>
    http.sendJson('POST', `${invoicePath(portfolioId, invoiceId)}/apply-credit`, body),
  transactions: (portfolioId: Id, invoiceId: Id, status = 'COMPLETE') =>
    http.request(withQuery(`${invoicePath(portfolioId, invoiceId)}/payment-transactions`, { page: 1, limit: 100, status })),
  pdf: (portfolioId: Id, invoiceId: Id) => http.download(`${invoicePath(portfolioId, invoiceId)}/pdf`),
  clientCredits: (portfolioId: Id, clientId: Id) =>
    http.request(`/portfolios/${seg(portfolioId)}/clients/${seg(clientId)}/credits`),
};

export function readInvoices(reply: unknown): Invoice[] {
  return pickArray<Invoice>(reply, 'data.invoices', 'message.invoices', 'invoices');
}

export function readInvoiceTotal(reply: unknown): number {
  const total = Number(pick(reply, 'data.total', 'data.pagination.total', 'message.total'));
  return Number.isFinite(total) ? total : readInvoices(reply).length;
}

export function readInvoice(reply: unknown): Invoice | undefined {
  return pickObject<Invoice>(reply, 'data.invoice', 'message.invoice', 'invoice');
}

export interface MonthFigure {
  month: number;
  label: string;
  paid: number;
  unpaid: number;
}

export interface InvoiceSummary {
  currency: string;
  invoice_count: number;
  total_revenue: number;
  paid_this_month: number;
  outstanding: number;
  overdue: number;
  by_month: MonthFigure[];
  by_status: { paid: number; unpaid: number; overdue: number };
}

const num = (value: unknown) => {
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
};

/** The whole portfolio's figures and chart series; amounts arrive as decimal text. */
export function readInvoiceSummary(reply: unknown): InvoiceSummary {
  const raw = pickObject(reply, 'data.summary', 'message.summary') ?? {};
  const status = isObject(raw.by_status) ? raw.by_status : {};
  return {
    currency: String(raw.currency || 'ZAR'),
    invoice_count: num(raw.invoice_count),
    total_revenue: num(raw.total_revenue),
    paid_this_month: num(raw.paid_this_month),
    outstanding: num(raw.outstanding),
    overdue: num(raw.overdue),
    by_month: pickArray<Record<string, unknown>>(raw, 'by_month').map((row) => ({
      month: num(row.month),
      label: String(row.label ?? ''),
      paid: num(row.paid),
      unpaid: num(row.unpaid),
    })),
    by_status: { paid: num(status.paid), unpaid: num(status.unpaid), overdue: num(status.overdue) },
  };
}

/** Completed gateway payments of an invoice. */
export function readTransactions(reply: unknown): Record<string, unknown>[] {
  const holder = pick(reply, 'data') ?? pick(reply, 'message') ?? reply;
  if (Array.isArray(holder)) return holder as Record<string, unknown>[];
  return pickArray(holder, 'items', 'transactions', 'data');
}

export function readCreditBalance(reply: unknown): number {
  const holder = pickObject(reply, 'data', 'message') ?? (isObject(reply) ? reply : {});
  return num(holder.balance ?? holder.credits);
}

/** The reply's message when it is text, else `fallback`. */
export function replyText(reply: unknown, fallback: string): string {
  return isObject(reply) && typeof reply.message === 'string' && reply.message ? reply.message : fallback;
}
