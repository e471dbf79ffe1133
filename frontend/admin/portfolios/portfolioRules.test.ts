import { describe, expect, it } from 'vitest';
import { buildPortfolioLogoUrl } from './portfolioLogoUrl';
import {
  CREATE_DEFAULTS,
  formFromPortfolio,
  isStepValid,
  logoFileProblem,
  portfolioChanges,
  withNameChange,
} from './portfolioForm';
import { readLogoAddress, readPortfolioList } from './portfolioReplies';

const BASE = 'http://127.0.0.1:8787/business-api';

describe('buildPortfolioLogoUrl', () => {
  it.each([
    ['', undefined, ''],
    [null, 5, ''],
    ['uploads/a.png', undefined, `${BASE}/public/uploads/a.png`],
    ['/logos/a.png', undefined, `${BASE}/public/logos/a.png`],
    ['/public/uploads/a.png', undefined, `${BASE}/public/uploads/a.png`],
    ['/images/a.png', undefined, `${BASE}/images/a.png`],
    ['HTTPS://cdn.example/a.png', undefined, 'HTTPS://cdn.example/a.png'],
    ['https://cdn.example/a.png?s=1', 17, 'https://cdn.example/a.png?s=1&v=17'],
    ['/storage/a.png', 1734000000000, `${BASE}/public/storage/a.png?v=1734000000000`],
    ['/storage/a.png', '1734000000000', `${BASE}/public/storage/a.png?v=1734000000000`],
    ['/storage/a.png', '2024-01-02T03:04:05Z', `${BASE}/public/storage/a.png?v=${Date.parse('2024-01-02T03:04:05Z')}`],
    ['/storage/a.png', 'not a date/&', `${BASE}/public/storage/a.png?v=not%20a%20date%2F%26`],
  ])('%s with version %s', (path, version, expected) => {
    expect(buildPortfolioLogoUrl(path, version, BASE)).toBe(expected);
  });
});

describe('portfolio form', () => {
  it('follows the name into the trading name until the trading name is edited', () => {
    let form = CREATE_DEFAULTS;
    for (const letter of 'Acme') form = withNameChange(form, form.name + letter);
    expect(form.trading_name).toBe('Acme');
    form = withNameChange({ ...form, trading_name: 'Acme Trading' }, 'Acme Ltd');
    expect(form.trading_name).toBe('Acme Trading');
  });

  it('requires the registration date on create only', () => {
    const form = { ...CREATE_DEFAULTS, name: 'A', trading_name: 'A', industry: 'Retail' };
    expect(isStepValid(form, 1, 'create')).toBe(false);
    expect(isStepValid(form, 1, 'edit')).toBe(true);
    expect(isStepValid({ ...form, name: '  ' }, 1, 'edit')).toBe(false);
    expect(isStepValid(form, 4, 'create')).toBe(true);
  });

  it('fills edit defaults from the record and its settings', () => {
    const form = formFromPortfolio({ id: 1, name: 'A', settings: { currency: 'USD', timezone: 'UTC' } });
    expect(form).toMatchObject({
      name: 'A',
      description: '',
      company_type: 'private_company',
      address_country: 'South Africa',
      currency: 'USD',
      timezone: 'UTC',
      color_primary: '#0073EA',
      color_secondary: '#C5C7D0',
      color_tertiary: '#00C875',
      status: 'active',
    });
  });

  it('sends only what the user changed, so a sparse record keeps its blanks and colours', () => {
    const record = { id: 1, name: 'A', trading_name: 'A' };
    const initial = formFromPortfolio(record);
    expect(portfolioChanges(initial, initial, false)).toEqual({});
    expect(portfolioChanges({ ...initial, trading_name: 'A Trading' }, initial, false)).toEqual({
      trading_name: 'A Trading',
    });
    expect(portfolioChanges({ ...initial, notes: '' }, initial, true)).toEqual({ logo_url: null, logoUrl: null });
  });

  it('refuses logos over 5 MiB and non-images', () => {
    expect(logoFileProblem({ type: 'image/png', size: 5 * 1024 * 1024 })).toBeNull();
    expect(logoFileProblem({ type: 'image/png', size: 5 * 1024 * 1024 + 1 })).toBe('Logo file exceeds 5MB limit');
    expect(logoFileProblem({ type: 'application/pdf', size: 10 })).not.toBeNull();
  });
});

describe('portfolio replies', () => {
  it.each([
    [{ data: { portfolios: [{ id: 1 }] } }, [1]],
    [{ message: { portfolios: [{ id: 2 }] } }, [2]],
    [{ portfolios: [{ id: 3 }] }, [3]],
    [[{ id: 4 }], [4]],
    [{ data: { portfolios: 'x' } }, []],
  ])('list from %j', (reply, ids) => {
    expect(readPortfolioList(reply).map((portfolio) => portfolio.id)).toEqual(ids);
  });

  it('finds the logo address in the result object or the reply', () => {
    expect(readLogoAddress({ data: { public_logo_url: '/p.png', logo_url: '/l.png' } })).toBe('/p.png');
    expect(readLogoAddress({ data: {}, message: { logo_url: '/m.png' } })).toBeUndefined();
    expect(readLogoAddress({ message: { logo_url: '/m.png' } })).toBe('/m.png');
    expect(readLogoAddress({ data: {}, logo_url: '/top.png' })).toBe('/top.png');
  });
});
