import { describe, expect, it } from 'vitest';
import { billToLines } from './billTo';
import { exportRows, fetchAllInvoices } from './invoiceExport';
import { sampleData } from '@/core/testing/contractSamples';
import {
  documentTotals,
  dueDateAfterIssueChange,
  isOverdue,
  dueDateByTerms,
  pagerFooter,
  statusLabel,
  type Invoice,
} from './invoiceRules';

// The same hand-worked cases as the service's totals table.
describe('document totals', () => {
  const line = (unit_price: number | string, vat_rate?: number, quantity: number | string = 1) => ({
    quantity,
    unit_price,
    vat_rate,
  });
  it.each([
    ['VAT after the discount: 8 692.91 less 100', [line(8692.91)], 15, 100, false, [8692.91, 1288.94, 9881.85]],
    ['1000 at 15 % less 50', [line(1000)], 15, 50, false, [1000, 142.5, 1092.5]],
    ['pro rata, the cent left to the largest line', [line(100), line(50)], 15, 10, false, [150, 21, 161]],
    ['mixed rates share the discount', [line(100, 15), line(100, 0)], 15, 20, false, [200, 13.5, 193.5]],
    ['half-cent line rounds up', [line(12.345, undefined, 2)], 15, 0, false, [24.69, 3.7, 28.39]],
    ['half-cent VAT rounds up', [line(0.1)], 15, 0, false, [0.1, 0.02, 0.12]],
    ['under half a cent', [line(0.03)], 15, 0, false, [0.03, 0, 0.03]],
    ['text amounts and a blank line', [line('0.10', undefined, '3'), line(0)], '0', '', false, [0.3, 0, 0.3]],
    ['inclusive prices', [line(115)], 15, 0, true, [115, 15, 115]],
    ['inclusive with a discount', [line(230)], 15, 11.5, true, [230, 28.5, 218.5]],
    ['inclusive rounding', [line(1)], 15, 0, true, [1, 0.13, 1]],
    ['discount over the total goes negative', [line(10)], 0, 20, false, [10, 0, -10]],
  ] as const)('%s', (_name, lines, tax, discount, inclusive, [subtotal, vat, total]) => {
    expect(documentTotals(lines, tax, discount, inclusive)).toEqual({ subtotal, tax: vat, total });
  });
});

describe('overdue and the row status', () => {
  const today = '2026-03-10';
  it.each([
    ['sent, due yesterday', { status: 'sent', due_date: '2026-03-09' }, true, 'Overdue'],
    ['draft past due', { status: 'draft', due_date: '2026-01-01' }, true, 'Overdue'],
    ['sent, due today', { status: 'sent', due_date: '2026-03-10' }, false, 'Sent'],
    ['paid in any case, past due', { status: 'PAID', due_date: '2026-01-01' }, false, 'Paid'],
    ['the service says overdue', { status: 'overdue', due_date: '2026-04-01' }, true, 'Overdue'],
    ['no due date', { status: 'pending', due_date: '' }, false, 'Pending'],
    ['void, past due', { status: 'void', due_date: '2026-01-01' }, false, 'Void'],
  ])('%s', (_name, invoice, overdue, label) => {
    expect(isOverdue(invoice, today)).toBe(overdue);
    expect(statusLabel(invoice, today)).toBe(label);
  });
});

describe('pager footer', () => {
  it.each([
    [1, 20, 0, 'Showing 0-0 of 0 invoices'],
    [1, 20, 1, 'Showing 1-1 of 1 invoice'],
    [3, 8, 17, 'Showing 17-17 of 17 invoices'],
    [2, 20, 43, 'Showing 21-40 of 43 invoices'],
  ])('page %i of %i per page, %i rows', (page, perPage, total, expected) => {
    expect(pagerFooter(page, perPage, total)).toBe(expected);
  });
});

describe('editor dates and numbers', () => {
  it.each([
    ['issue moved past the due date', '2026-03-20', '2026-03-15', '2026-03-27'],
    ['issue moved earlier keeps the due date', '2026-03-01', '2026-03-15', '2026-03-15'],
    ['an unreadable due date is replaced', '2026-12-28', '', '2027-01-04'],
  ])('%s', (_name, issue, due, expected) => {
    expect(dueDateAfterIssueChange(issue, due)).toBe(expected);
  });

  it("dates the due day by the client's payment terms", () => {
    // Net 30 from the last day of January crosses into March; 0 days is due on receipt.
    expect(dueDateByTerms('2026-01-31', 30)).toBe('2026-03-02');
    expect(dueDateByTerms('2026-01-31', 0)).toBe('2026-01-31');
  });
});

describe('bill-to block', () => {
  it('lists the name, contact and address lines and leaves blanks out', () => {
    expect(
      billToLines({
        ...sampleData('getClient').client,
        company: '',
        first_name: 'Lerato',
        last_name: 'Mokoena',
        email: 'l@x.test',
        phone: '082',
        id: 7,
        address: '12 Loop St',
        city: 'Cape Town',
        state: 'WC',
        zip_code: '8001',
        country: 'South Africa',
      }),
    ).toEqual(['Lerato Mokoena', 'l@x.test', 'Phone: 082', 'Client No: 7', '12 Loop St', 'Cape Town, WC, 8001', 'South Africa']);
    expect(billToLines({ ...sampleData('getClient').client, company: 'Smith Industries' })[0]).toBe('Smith Industries');
    expect(billToLines(null)).toEqual(['—']);
  });
});

describe('export', () => {
  it('reads every page of the search and writes one row per invoice', async () => {
    const recorded = sampleData('listInvoices');
    const invoice = (fields: Partial<Invoice>): Invoice => ({ ...recorded.invoices[0], ...fields });
    const page = (items: Invoice[]) => ({ ...recorded, items, total: 3 });
    const pages = [
      page([invoice({ id: 1, invoice_number: 'INV-1' }), invoice({ id: 2, invoice_number: 'INV-2' })]),
      page([
        invoice({
          id: 3,
          invoice_number: '=CMD()',
          client_company: '',
          client_name: 'Zanele',
          status: 'sent',
          due_date: '2026-01-01',
        }),
      ]),
    ];
    const asked: number[] = [];
    const all = await fetchAllInvoices(async (page) => {
      asked.push(page);
      return pages[page - 1];
    });
    expect(asked).toEqual([1, 2]);
    const rows = exportRows(all, '2026-03-10');
    expect(rows).toHaveLength(4);
    expect(rows[3].slice(0, 3)).toEqual(['=CMD()', 'Zanele', 'Overdue']);
  });

  it('stops with the failure of any page', async () => {
    await expect(fetchAllInvoices(async () => Promise.reject(new Error('nope')))).rejects.toThrow('nope');
  });
});
