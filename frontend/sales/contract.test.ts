// The service's recorded replies (service/contract/samples/) through the sales API modules: each
// call must hand back the record the reply carries, read from the one place the service puts it.
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { OperationId } from '@/core/api/contract';
import { sampleData } from '@/core/testing/contractSamples';
import { serveSample } from '@/core/testing/serveSamples';
import { clientsApi } from './clients/api';
import { EMPTY_CLIENT_FORM } from './clients/clientRules';
import { clientDetailsApi } from './clients/detailsApi';
import { creditNotesApi } from './creditNotes/api';
import { invoicesApi } from './invoices/api';
import { quotesApi } from './quotes/api';

afterEach(() => vi.unstubAllGlobals());

const invoice = () => sampleData('getInvoice').invoice;

describe('sales readers over the service replies', () => {
  it.each<[OperationId, string, () => Promise<unknown>, () => unknown]>([
    [
      'listInvoices',
      'GET /portfolios/7/invoices?page=2&per_page=20&search=acme',
      () => invoicesApi.list(7, { page: 2, search: ' acme ' }),
      () => {
        const data = sampleData('listInvoices');
        return { items: data.invoices, total: data.total, pagination: data.pagination };
      },
    ],
    ['getInvoice', 'GET /portfolios/7/invoices/1', () => invoicesApi.get(7, 1), invoice],
    [
      'listCreditNotes',
      'GET /portfolios/7/credit-notes?page=1&per_page=20',
      () => creditNotesApi.list(7),
      () => {
        const data = sampleData('listCreditNotes');
        return { items: data.credit_notes, total: data.total, pagination: data.pagination };
      },
    ],
    [
      'getCreditNote',
      'GET /portfolios/7/credit-notes/2',
      () => creditNotesApi.get(7, 2),
      () => sampleData('getCreditNote').credit_note,
    ],
    [
      'invoiceCreditNotes',
      'GET /portfolios/7/invoices/1/credit-notes',
      () => creditNotesApi.forInvoice(7, 1),
      () => sampleData('invoiceCreditNotes'),
    ],
    [
      'issueCreditNote',
      'POST /portfolios/7/invoices/1/credit-notes',
      () => creditNotesApi.issue(7, 1, { reason: 'Returned', whole: true }),
      () => sampleData('issueCreditNote').credit_note,
    ],
    [
      'voidCreditNote',
      'POST /portfolios/7/credit-notes/2/void',
      () => creditNotesApi.void(7, 2, { reason: 'In error', version: 1 }),
      () => sampleData('voidCreditNote').credit_note,
    ],
    ['createInvoice', 'POST /portfolios/7/invoices', () => invoicesApi.create(7, {}), () => sampleData('createInvoice').invoice],
    [
      'updateInvoice',
      'PATCH /portfolios/7/invoices/1',
      () => invoicesApi.update(7, 1, {}),
      () => sampleData('updateInvoice').invoice,
    ],
    [
      'recordPayment',
      'POST /portfolios/7/invoices/1/record-payment',
      () => invoicesApi.recordPayment(7, 1, { amount: 1, payment_date: '2026-01-06', payment_method: 'eft' }),
      () => sampleData('recordPayment').invoice,
    ],
    [
      'invoiceTransactions',
      'GET /portfolios/7/invoices/1/payment-transactions?page=1&limit=100&status=COMPLETE',
      () => invoicesApi.transactions(7, 1),
      () => sampleData('invoiceTransactions').items,
    ],
    [
      'clientCredits',
      'GET /portfolios/7/clients/3/credits',
      () => invoicesApi.clientCredit(7, 3),
      () => Number(sampleData('clientCredits').balance),
    ],
    [
      'listQuotes',
      'GET /portfolios/7/quotes?page=2&limit=20&client_id=3&search=acme',
      () => quotesApi.list(7, { page: 2, client_id: 3, search: ' acme ' }),
      () => {
        const data = sampleData('listQuotes');
        return { items: data.quotes, total: data.total, pagination: data.pagination };
      },
    ],
    ['getQuote', 'GET /portfolios/7/quotes/2', () => quotesApi.get(7, 2), () => sampleData('getQuote').quote],
    [
      'createQuote',
      'POST /portfolios/7/quotes?portfolio_id=7',
      () => quotesApi.create(7, {}),
      () => sampleData('createQuote').quote,
    ],
    ['updateQuote', 'PATCH /portfolios/7/quotes/2', () => quotesApi.update(7, 2, {}), () => sampleData('updateQuote').quote],
    [
      'convertQuote',
      'POST /portfolios/7/quotes/2/convert-to-invoice?portfolio_id=7',
      () => quotesApi.convert(7, 2),
      () => sampleData('convertQuote').invoice_id,
    ],
    ['listClients', 'GET /portfolios/7/clients', () => clientsApi.list(7), () => sampleData('listClients').clients],
    ['getClient', 'GET /portfolios/7/clients/3', () => clientsApi.get(7, 3), () => sampleData('getClient').client],
    [
      'createClient',
      'POST /portfolios/7/clients',
      () => clientsApi.create(7, EMPTY_CLIENT_FORM),
      () => sampleData('createClient').client,
    ],
    ['updateClient', 'PATCH /portfolios/7/clients/3', () => clientsApi.update(7, 3, {}), () => sampleData('updateClient').client],
    [
      'clientsOverview',
      'GET /portfolios/7/clients/overview?portfolio_id=7',
      () => clientsApi.overview(7),
      () => sampleData('clientsOverview').overview,
    ],
    [
      'clientCredits',
      'GET /portfolios/7/clients/3/credits',
      () => clientDetailsApi.credits(7, 3),
      () => ({ balance: Number(sampleData('clientCredits').balance), history: sampleData('clientCredits').history }),
    ],
  ])('%s', async (operation, line, call, expected) => {
    const sent = serveSample(operation);
    expect(await call()).toEqual(expected());
    expect(sent).toEqual([line]);
  });

  it('reads the invoice summary as rand amounts', async () => {
    serveSample('invoiceSummary');
    const recorded = sampleData('invoiceSummary').summary;
    const summary = await invoicesApi.summary(7);
    expect(summary.by_month).toHaveLength(recorded.by_month.length);
    expect(summary.by_status.unpaid).toBe(Number(recorded.by_status.unpaid));
    for (const figure of [summary.total_revenue, summary.outstanding, summary.overdue, summary.paid_this_month])
      expect(Number.isFinite(figure)).toBe(true);
  });
});
