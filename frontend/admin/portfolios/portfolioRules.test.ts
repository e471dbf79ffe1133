import { describe, expect, it } from 'vitest';
import {
  CREATE_DEFAULTS,
  formFromPortfolio,
  isStepValid,
  logoFileProblem,
  portfolioChanges,
  withNameChange,
} from './portfolioForm';
import { readLogoAddress, readPortfolioList } from './api';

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

  it('finds the stored logo path in the result object or the reply', () => {
    // The stored path, not the served "/public/..." form: the address is built from it in one place.
    expect(readLogoAddress({ data: { public_logo_url: '/public/uploads/l.png', logo_url: '/uploads/l.png' } })).toBe(
      '/uploads/l.png',
    );
    expect(readLogoAddress({ data: { public_logo_url: '/public/uploads/p.png' } })).toBe('/public/uploads/p.png');
    expect(readLogoAddress({ data: {}, message: { logo_url: '/m.png' } })).toBeUndefined();
    expect(readLogoAddress({ message: { logo_url: '/m.png' } })).toBe('/m.png');
    expect(readLogoAddress({ data: {}, logo_url: '/top.png' })).toBe('/top.png');
  });
});
