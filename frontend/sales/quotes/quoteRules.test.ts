import { describe, expect, it } from 'vitest';
import { sampleData } from '@/core/testing/contractSamples';
import { emptyLine } from '@/sales/invoices/invoiceForms';
import {
  clientLines,
  createBody,
  formFromQuote,
  isLocked,
  lockMessage,
  newQuoteForm,
  quoteNumber,
  updateBody,
  type QuoteForm,
} from './quoteRules';

const form = (changes: Partial<QuoteForm> = {}): QuoteForm => ({
  ...newQuoteForm('2025-03-01', '3'),
  lines: [{ ...emptyLine(), description: ' Design ', quantity: '2', unit_price: '50' }, emptyLine()],
  ...changes,
});

describe('create body', () => {
  it('leaves out what is not set: zero tax and discount, empty notes and expiry', () => {
    expect(createBody(form({ tax_rate: '0', discount_amount: '', notes: ' ', expiry_date: '', terms: '' }))).toEqual({
      client_id: 3,
      issue_date: '2025-03-01',
      items: [{ description: 'Design', quantity: '2', unit_price: '50' }],
    });
  });

  it('sends what is set', () => {
    expect(createBody(form({ tax_rate: '15', discount_amount: '5,50', notes: 'Thanks' }))).toMatchObject({
      expiry_date: '2025-03-08',
      tax_rate: '15',
      discount_amount: '5.50',
      notes: 'Thanks',
      terms: 'Valid for 7 days',
    });
  });

  it('says when prices include VAT, and an edit can turn it off again', () => {
    expect(createBody(form({ prices_include_vat: true }))).toMatchObject({ prices_include_vat: true });
    expect(createBody(form())).not.toHaveProperty('prices_include_vat');
    expect(updateBody(form({ prices_include_vat: false }))).toMatchObject({ prices_include_vat: false });
  });
});

describe('update body', () => {
  it('sends cleared values so the service clears them', () => {
    const body = updateBody(form({ tax_rate: '0', discount_amount: '', notes: '', terms: '', expiry_date: '' }));
    expect(body).toMatchObject({ tax_rate: '0', discount_amount: '0', notes: '', terms: '', expiry_date: null });
    expect(body.items).toEqual([{ description: 'Design', quantity: '2', unit_price: '50' }]);
  });

  it('leaves out only an empty client and issue date', () => {
    const body = updateBody(form({ client_id: '', issue_date: '' }));
    expect(body).not.toHaveProperty('client_id');
    expect(body).not.toHaveProperty('issue_date');
    expect(updateBody(form())).toMatchObject({ client_id: 3, issue_date: '2025-03-01' });
  });
});

describe('lock', () => {
  it.each([
    ['Accepted', true],
    ['DECLINED', true],
    ['declined', true],
    ['sent', false],
    ['expired', false],
    ['draft', false],
    [undefined, false],
  ])('%s locked: %s', (status, locked) => {
    expect(isLocked(status)).toBe(locked);
  });

  it('names the status in lower case', () => {
    expect(lockMessage('Accepted')).toBe('This quote has been accepted. Editing is disabled.');
  });
});

describe('reading a stored quote', () => {
  it('takes dates before "T" and one empty line when there are none', () => {
    const recorded = sampleData('getQuote').quote;
    const f = formFromQuote({
      ...recorded,
      client_id: 4,
      issue_date: '2025-03-01T00:00:00Z',
      expiry_date: null,
      tax_rate: 15,
      discount_amount: '0.00',
      items: [],
    });
    expect(f).toMatchObject({ client_id: '4', issue_date: '2025-03-01', expiry_date: '', tax_rate: '15', discount_amount: '0' });
    expect(f.lines).toHaveLength(1);
  });
});

describe('labels', () => {
  it('numbers a quote without one from portfolio and id', () => {
    expect(quoteNumber({ id: 7, quote_number: '' }, 12)).toBe('Q12-0007');
    expect(quoteNumber({ id: 7, quote_number: 'QUO-000001' }, 12)).toBe('QUO-000001');
  });

  it('reads the client lines that are set', () => {
    expect(clientLines({ client_company: 'Acme', client_name: 'Thandi', client_email: 't@x.co' })).toEqual([
      'Acme',
      'Thandi',
      't@x.co',
    ]);
    expect(clientLines({ client_company: '', client_name: 'Sipho', client_email: '' })).toEqual(['Sipho']);
  });
});
