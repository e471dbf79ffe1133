import { describe, expect, it } from 'vitest';
import { getQuotePdfUrl, getQuoteRespondUrl, readConvertedInvoiceId, readQuote, readQuotePage } from './api';

describe('public quote links', () => {
  it.each([
    ['base ending in /business-api/', 'https://svc.example/business-api/', 'https://svc.example/business-api'],
    ['base without the segment', 'https://svc.example', 'https://svc.example/business-api'],
    ['base without the segment, trailing slash', 'https://svc.example/', 'https://svc.example/business-api'],
    ['relative base', '/business-api', '/business-api'],
  ])('%s', (_, base, expected) => {
    expect(getQuoteRespondUrl('abc', undefined, base)).toBe(`${expected}/quotes/respond?token=abc`);
    expect(getQuoteRespondUrl('abc', 'accept', base)).toBe(`${expected}/quotes/respond?token=abc&action=accept`);
    expect(getQuotePdfUrl('abc', base)).toBe(`${expected}/quotes/pdf?token=abc`);
  });

  it('encodes the token', () => {
    expect(getQuoteRespondUrl('a b&c', 'decline', '/business-api')).toBe(
      '/business-api/quotes/respond?token=a+b%26c&action=decline',
    );
  });
});

describe('quote list replies', () => {
  const row = { id: 1 };
  it.each([
    [
      'data.quotes with pagination total beating data.total',
      { data: { quotes: [row], total: 3, pagination: { total: 40 } } },
      40,
    ],
    ['data.items with data.total', { data: { items: [row], total: 7 } }, 7],
    ['data.data with data.count', { data: { data: [row], count: 5 } }, 5],
    ['message.quotes with message pagination', { message: { quotes: [row], pagination: { total: 9 } } }, 9],
    ['message.items with message.count', { message: { items: [row], count: 2 } }, 2],
    ['no total anywhere', { data: { quotes: [row] } }, 0],
  ])('%s', (_, reply, total) => {
    expect(readQuotePage({ success: true, ...reply })).toEqual({ quotes: [row], total });
  });

  it('reads nothing from a text message', () => {
    expect(readQuotePage({ success: true, message: 'ok' })).toEqual({ quotes: [], total: 0 });
  });
});

describe('single replies', () => {
  it.each([
    [{ data: { quote: { id: 4 } } }, 4],
    [{ message: { quote: { id: 5 } } }, 5],
    [{ data: { id: 6 } }, 6],
    [{ id: 7 }, 7],
  ])('reads the quote of %j', (reply, id) => {
    expect(readQuote(reply)?.id).toBe(id);
  });

  it.each([
    [{ data: { invoice_id: 11 } }, 11],
    [{ message: { invoice: { id: 12 } } }, 12],
    [{ data: {} }, undefined],
  ])('reads the converted invoice of %j', (reply, id) => {
    expect(readConvertedInvoiceId(reply)).toBe(id);
  });
});
