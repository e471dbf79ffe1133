// A portfolio's invoices: list and summary, one invoice, its writes, payments, credit and PDF.
// Every call returns the typed record the contract describes; views never see a reply envelope.
import { http, seg, withQuery } from '@/core/api';
import { replyData, replyOutcome, type Invoice, type Page, type ReplyData } from '@/core/api/contract';
import { toAmount } from '@/core/lib/money';

type Id = string | number;

export interface InvoiceQuery {
  page?: number;
  per_page?: number;
  search?: string;
  status?: string;
}

export interface PaymentBody {
  amount: number | string;
  payment_date: string;
  payment_method: string;
  notes?: string;
}

export interface MonthFigure {
  month: number;
  label: string;
  paid: number;
  unpaid: number;
}

/** The whole portfolio's figures and chart series, as rand for the charts. */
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

/** The business's numbering of invoices: prefix, next number, proposed number, default terms. */
export type NumberSeries = ReplyData<'getInvoiceNumbering'>['series'];

export interface ReversalBody {
  reason: string;
  reversal_date?: string;
  /** Refund the payer through the gateway first (payments marked `refundable`). */
  refund?: boolean;
}

/** A completed gateway payment of an invoice. */
export type GatewayTransaction = ReplyData<'invoiceTransactions'>['items'][number];

const invoicesPath = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/invoices`;
const invoicePath = (portfolioId: Id, invoiceId: Id) => `${invoicesPath(portfolioId)}/${seg(invoiceId)}`;

function summaryFrom(raw: ReplyData<'invoiceSummary'>['summary']): InvoiceSummary {
  return {
    currency: raw.currency,
    invoice_count: raw.invoice_count,
    total_revenue: toAmount(raw.total_revenue),
    paid_this_month: toAmount(raw.paid_this_month),
    outstanding: toAmount(raw.outstanding),
    overdue: toAmount(raw.overdue),
    by_month: raw.by_month.map((row) => ({
      month: row.month,
      label: row.label,
      paid: toAmount(row.paid),
      unpaid: toAmount(row.unpaid),
    })),
    by_status: {
      paid: toAmount(raw.by_status.paid),
      unpaid: toAmount(raw.by_status.unpaid),
      overdue: toAmount(raw.by_status.overdue),
    },
  };
}

export const invoicesApi = {
  list: async (portfolioId: Id, query: InvoiceQuery = {}): Promise<Page<Invoice>> => {
    const path = withQuery(invoicesPath(portfolioId), { page: 1, per_page: 20, ...query, search: query.search?.trim() });
    const data = await replyData('listInvoices', http.request(path), 'Failed to fetch invoices');
    return { items: data.invoices, total: data.total, pagination: data.pagination };
  },
  summary: async (portfolioId: Id): Promise<InvoiceSummary> =>
    summaryFrom(
      (await replyData('invoiceSummary', http.request(`${invoicesPath(portfolioId)}/summary`), 'Failed to load figures')).summary,
    ),
  get: async (portfolioId: Id, invoiceId: Id): Promise<Invoice> =>
    (await replyData('getInvoice', http.request(invoicePath(portfolioId, invoiceId)), 'Failed to fetch invoice')).invoice,
  create: async (portfolioId: Id, body: Record<string, unknown>): Promise<Invoice> =>
    (await replyData('createInvoice', http.sendJson('POST', invoicesPath(portfolioId), body), 'Failed to create invoice'))
      .invoice,
  update: async (portfolioId: Id, invoiceId: Id, body: Record<string, unknown>): Promise<Invoice> =>
    (
      await replyData(
        'updateInvoice',
        http.sendJson('PATCH', invoicePath(portfolioId, invoiceId), body),
        'Failed to update invoice',
      )
    ).invoice,
  /** Resolves with the service's confirmation. */
  remove: (portfolioId: Id, invoiceId: Id): Promise<string> =>
    replyOutcome(
      http.request(invoicePath(portfolioId, invoiceId), { method: 'DELETE' }),
      'Failed to delete invoice',
      'Invoice deleted',
    ),
  resend: (portfolioId: Id, invoiceId: Id): Promise<string> =>
    replyOutcome(
      http.sendJson('POST', `${invoicePath(portfolioId, invoiceId)}/resend`, {}),
      'Failed to send invoice',
      'Invoice sent',
    ),
  remind: (portfolioId: Id, invoiceId: Id): Promise<string> =>
    replyOutcome(
      http.sendJson('POST', `${invoicePath(portfolioId, invoiceId)}/reminder`, {}),
      'Failed to send reminder',
      'Reminder sent',
    ),
  recordPayment: async (portfolioId: Id, invoiceId: Id, body: PaymentBody): Promise<Invoice> =>
    (
      await replyData(
        'recordPayment',
        http.sendJson('POST', `${invoicePath(portfolioId, invoiceId)}/record-payment`, body),
        'Failed to record payment',
      )
    ).invoice,
  applyCredit: async (
    portfolioId: Id,
    invoiceId: Id,
    body: { amount: number | string; payment_date?: string },
  ): Promise<Invoice> =>
    (
      await replyData(
        'recordPayment',
        http.sendJson('POST', `${invoicePath(portfolioId, invoiceId)}/apply-credit`, body),
        'Failed to apply credit',
      )
    ).invoice,
  reversePayment: async (portfolioId: Id, invoiceId: Id, paymentId: Id, body: ReversalBody): Promise<Invoice> =>
    (
      await replyData(
        'reversePayment',
        http.sendJson('POST', `${invoicePath(portfolioId, invoiceId)}/payments/${seg(paymentId)}/reverse`, body),
        'Failed to reverse payment',
      )
    ).invoice,
  numbering: async (portfolioId: Id): Promise<NumberSeries> =>
    (
      await replyData(
        'getInvoiceNumbering',
        http.request(`/portfolios/${seg(portfolioId)}/invoice-numbering`),
        'Failed to read the invoice numbering',
      )
    ).series,
  updateNumbering: async (
    portfolioId: Id,
    body: { prefix?: string; next_number?: number; default_terms?: string; version: number },
  ): Promise<NumberSeries> =>
    (
      await replyData(
        'updateInvoiceNumbering',
        http.sendJson('PATCH', `/portfolios/${seg(portfolioId)}/invoice-numbering`, body),
        'Failed to save the invoice numbering',
      )
    ).series,
  transactions: async (portfolioId: Id, invoiceId: Id, status = 'COMPLETE'): Promise<GatewayTransaction[]> => {
    const path = withQuery(`${invoicePath(portfolioId, invoiceId)}/payment-transactions`, { page: 1, limit: 100, status });
    return (await replyData('invoiceTransactions', http.request(path), 'Failed to load transactions')).items;
  },
  pdf: (portfolioId: Id, invoiceId: Id) => http.download(`${invoicePath(portfolioId, invoiceId)}/pdf`),
  /** The client's unused credit in rand. */
  clientCredit: async (portfolioId: Id, clientId: Id): Promise<number> => {
    const path = `/portfolios/${seg(portfolioId)}/clients/${seg(clientId)}/credits`;
    return toAmount((await replyData('clientCredits', http.request(path), 'Failed to read credit')).balance);
  },
};
