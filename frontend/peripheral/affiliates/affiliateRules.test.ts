import { describe, expect, it } from 'vitest';
import {
  affiliateLinkUrl,
  displayCurrency,
  downloadName,
  figures,
  loadFailureTitle,
  marketingUrl,
  newestFirst,
  readEarnings,
  readPayoutAmount,
} from './affiliateRules';

describe('affiliateLinkUrl', () => {
  const base = 'https://vessra.example/signup?aff=';
  it.each([
    ['base ending in aff=, no campaign', 'ab1', null, {}, base, 'https://vessra.example/signup?aff=ab1'],
    [
      'base ending in aff= with a campaign',
      'ab1',
      null,
      { utm_source: 'mail' },
      base,
      'https://vessra.example/signup?aff=ab1&utm_source=mail',
    ],
    ['base ending in aff= with trailing blanks', 'ab1', null, {}, `${base}  `, 'https://vessra.example/signup?aff=ab1'],
    ['base without a query', 'ab1', null, {}, 'https://vessra.example/join', 'https://vessra.example/join?aff=ab1'],
    [
      'base with another query',
      'ab1',
      null,
      { utm_medium: 'social' },
      'https://vessra.example/join?lang=en',
      'https://vessra.example/join?lang=en&aff=ab1&utm_medium=social',
    ],
    [
      'base with {code}',
      'a b',
      null,
      { utm_campaign: 'launch' },
      'https://vessra.example/r/{code}',
      'https://vessra.example/r/a%20b?utm_campaign=launch',
    ],
    ['base with {code} that does not parse', 'ab1', null, { utm_source: 'x' }, 'not a url/{code}', 'not a url/ab1'],
    ['base that does not parse', 'ab1', null, {}, 'nowhere', 'nowhereab1'],
    [
      'destination with a query',
      'ab1',
      'https://shop.example/p?item=7',
      { utm_source: 'mail', utm_medium: ' ' },
      base,
      'https://shop.example/p?item=7&aff=ab1&utm_source=mail',
    ],
    ['destination with {code}', 'ab1', 'https://shop.example/{code}/start', {}, base, 'https://shop.example/ab1/start?aff=ab1'],
    ['destination that does not parse falls back to the base', 'ab1', 'shop', {}, base, 'https://vessra.example/signup?aff=ab1'],
  ])('%s', (_name, code, destination, campaign, linkBase, expected) => {
    expect(affiliateLinkUrl(code, destination, campaign, linkBase)).toBe(expected);
  });
});

describe('payout amount entry', () => {
  it.each([
    ['12.9', 1290],
    ['12,05', 1205],
    ['1 250,5', 125050],
    ['2500', 250000],
    [' 7 ', 700],
    ['0.01', 1],
    ['0', null],
    ['0.005', null],
    ['-5', null],
    ['abc', null],
    ['', null],
  ])('%j gives %j', (entry, expected) => {
    expect(readPayoutAmount(entry)).toBe(expected);
  });
});

describe('figures and replies', () => {
  it('takes the balance reply only when it carries balance_cents', () => {
    const stats = { clicks: 4, balance_cents: 900, commission_percent: 20 };
    expect(figures(stats, { currency: 'ZAR' }, 2)).toMatchObject({ balanceCents: 900, links: 2, commissionPercent: 20 });
    expect(figures(stats, { balance_cents: 0, commission_percent: 15 }, 2)).toMatchObject({
      balanceCents: 0,
      commissionPercent: 15,
    });
    expect(figures({}, null, 0)).toMatchObject({ clicks: 0, conversions: 0, balanceCents: 0, commissionPercent: 0 });
  });

  it('chooses the display currency from the portfolio first', () => {
    expect(displayCurrency({ settings: { currency: 'USD' }, currency: 'EUR' }, { currency: 'GBP' }, null)).toBe('USD');
    expect(displayCurrency({ settings: {} }, { currency: 'GBP' }, { currency: 'EUR' })).toBe('GBP');
    expect(displayCurrency(null, null, null)).toBe('ZAR');
  });

  it('reads earnings from data or message, with the total count', () => {
    expect(readEarnings({ data: { earnings: [{ id: 1 }], total_cents: '250', total: 3 } })).toEqual({
      earnings: [{ id: 1 }],
      totalCents: 250,
      count: 3,
    });
    expect(readEarnings({ message: { earnings: [] } })).toEqual({ earnings: [], totalCents: 0, count: null });
  });

  it('sorts newest first with unreadable times last', () => {
    const rows = [{ t: 'junk' }, { t: '2026-01-02T00:00:00Z' }, { t: null }, { t: '2026-03-01T00:00:00Z' }];
    expect(newestFirst(rows, (r) => r.t).map((r) => r.t)).toEqual(['2026-03-01T00:00:00Z', '2026-01-02T00:00:00Z', 'junk', null]);
  });

  it('names a lost session in the load failure', () => {
    expect(loadFailureTitle('HTTP error! status: 401')).toBe('Please sign in again');
    expect(loadFailureTitle('{"message":"Unauthorized"}')).toBe('Please sign in again');
    expect(loadFailureTitle('boom')).toBe('Failed to load affiliates');
  });

  it('addresses marketing pictures and names their downloads', () => {
    const url = marketingUrl('https://cdn.example/', 'Marketing 1.jpg');
    expect(url).toBe('https://cdn.example/assets/marketing/Marketing%201.jpg');
    expect(downloadName(url)).toBe('Marketing 1.jpg');
    expect(downloadName('https://cdn.example/')).toBe('marketing.jpg');
  });
});
