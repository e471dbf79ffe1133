import { describe, expect, it } from 'vitest';
import { getQuotePdfUrl, getQuoteRespondUrl } from './api';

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
