import { describe, expect, it } from 'vitest';
import {
  createBody,
  editFormFrom,
  editProblems,
  emptyLine,
  lineProblems,
  recompute,
  updateBody,
  type CreateForm,
} from './invoiceForms';
import { sampleData } from '@/core/testing/contractSamples';
import type { Invoice } from './invoiceRules';

const recorded = sampleData('getInvoice').invoice;
const stored: Invoice = {
  ...recorded,
  id: 9,
  invoice_number: 'INV-000009',
  status: 'overdue',
  stored_status: 'sent',
  currency: 'EUR',
  tax_rate: 15,
  discount_amount: '10.00',
  subtotal: '100.00',
  items: [
    {
      ...recorded.items[0],
      id: 1,
      description: 'Design',
      quantity: 2,
      unit_price: '50.00',
      total_price: '100.00',
      service_id: 4,
    },
  ],
};

describe('edit recompute', () => {
  it.each([
    [
      'quantity 2 × 12.345 at 15 %',
      [{ quantity: '2', unit_price: '12.345' }],
      '15',
      '0',
      { line: '24.69', subtotal: '24.69', tax: '3.70', total: '28.39' },
    ],
    [
      'unreadable numbers count as 0',
      [{ quantity: 'x', unit_price: '5' }],
      'abc',
      '',
      { line: '0.00', subtotal: '0.00', tax: '0.00', total: '0.00' },
    ],
    [
      '1000 at 15 % less 50: VAT on 950',
      [{ quantity: '1', unit_price: '1000' }],
      '15',
      '50',
      { line: '1000.00', subtotal: '1000.00', tax: '142.50', total: '1092.50' },
    ],
  ])('%s', (_name, items, tax, discount, expected) => {
    const form = { ...editFormFrom(stored), tax_rate: tax, discount_amount: discount };
    form.items = items.map((item, key) => ({ key, description: 'x', total_price: '', ...item }));
    const next = recompute(form);
    expect([next.items[0].total_price, next.subtotal, next.tax_amount, next.total_amount]).toEqual([
      expected.line,
      expected.subtotal,
      expected.tax,
      expected.total,
    ]);
  });

  it('without lines the total is minus the discount, and saving is refused', () => {
    const next = recompute({ ...editFormFrom(stored), items: [] });
    expect([next.subtotal, next.tax_amount, next.total_amount]).toEqual(['0.00', '0.00', '-10.00']);
    expect(editProblems(next)).toBe('An invoice needs at least one item.');
  });
});

describe('edit form and update body', () => {
  it('keeps the invoice currency and its stored status, never the derived one', () => {
    const form = editFormFrom(stored);
    expect(form.currency).toBe('EUR');
    expect(form.status).toBe('sent');
  });

  it('sends lines in order with sort_order, no number and no totals', () => {
    const body = updateBody(editFormFrom(stored), false, 3);
    expect(body.version).toBe(3);
    expect(body).not.toHaveProperty('invoice_number');
    expect(body).not.toHaveProperty('total_amount');
    expect(body.currency).toBe('EUR');
    expect(body.items).toEqual([
      { id: 1, description: 'Design', quantity: '2', unit_price: '50.00', service_id: 4, sort_order: 0 },
    ]);
  });

  it('a paid invoice sends only notes and terms, with the version they were based on', () => {
    expect(Object.keys(updateBody(editFormFrom(stored), true, 3)).sort()).toEqual(['notes', 'terms', 'version']);
  });

  it('refuses a negative total', () => {
    expect(editProblems({ ...editFormFrom(stored), discount_amount: '500' })).toBe(
      'The discount cannot be more than the invoice total.',
    );
  });
});

describe('new invoice lines', () => {
  const line = (description: string, quantity: number | string, unit_price: number | string, service_id?: number | null) => ({
    ...emptyLine(),
    description,
    quantity: String(quantity),
    unit_price: String(unit_price),
    ...(service_id !== undefined ? { service_id } : {}),
  });

  it.each([
    ['a priced line without a description', [line('Design', 1, 10), line('  ', 2, 5)], 'Enter a description for item 2.'],
    ['only blank lines', [line('', 1, 0)], 'Add at least one item with a description.'],
    ['an empty spare line is fine', [line('Design', 1, 10), line('', 1, 0)], null],
    ['a quantity of zero', [line('Design', '0', 10)], 'Quantity of item 1: Enter more than 0.'],
    ['an emptied quantity', [line('Design', '', 10)], 'Quantity of item 1: Enter a number.'],
    ['an unreadable price', [line('Design', 1, '1.2.3')], 'Unit price of item 1: Enter a number, such as 1,5 or 1.5.'],
    ['a fractional quantity with a comma', [line('Hours', '1,5', 400)], null],
  ])('%s', (_name, lines, expected) => {
    expect(lineProblems(lines, 0, 0)).toBe(expected);
  });

  it('sends described lines only, service_id only when the line was ever linked', () => {
    const form: CreateForm = {
      client_id: '5',
      invoice_number: 'INV-1',
      issue_date: '2026-03-10',
      due_date: '2026-03-17',
      tax_rate: 15,
      discount_amount: '50,5',
      currency: 'ZAR',
      notes: '',
      terms: 'Net 7 days',
      lines: [line('Design', '1,5', '10.125', 3), line('Travel', '1.5', 5, null), line('Hosting', 2, '7,50'), line('', 1, 0)],
    };
    const body = createBody(form);
    expect(body.client_id).toBe(5);
    expect(body.invoice_number).toBe('INV-1');
    expect(body.discount_amount).toBe('50.5');
    expect(body).not.toHaveProperty('total_amount');
    expect(body.items).toEqual([
      { description: 'Design', quantity: '1.5', unit_price: '10.125', service_id: 3 },
      { description: 'Travel', quantity: '1.5', unit_price: '5', service_id: null },
      { description: 'Hosting', quantity: '2', unit_price: '7.50' },
    ]);
    // The series' proposal left as shown is not sent: the service takes the number.
    expect(createBody({ ...form, invoice_number: 'INV-000004' }, 'INV-000004')).not.toHaveProperty('invoice_number');
  });
});
