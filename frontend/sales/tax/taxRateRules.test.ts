import { describe, expect, it } from 'vitest';
import {
  defaultRatePreset,
  filterTaxRates,
  taxRateCreateBody,
  taxRateEditDiff,
  type TaxRate,
  type TaxRateForm,
} from './taxRateRules';

const form = (fields: Partial<TaxRateForm>): TaxRateForm => ({
  name: '',
  code: '',
  percentage: '',
  is_default: false,
  ...fields,
});

describe('taxRateCreateBody', () => {
  it.each([
    [form({ name: 'VAT', percentage: '15' }), { body: { name: 'VAT', percentage: 15 } }],
    [
      form({ name: ' VAT ', code: ' V ', percentage: '15.5', is_default: true }),
      { body: { name: 'VAT', code: 'V', percentage: 15.5, is_default: 1 } },
    ],
    [form({ name: 'VAT' }), { error: 'Name and percentage are required' }],
    [form({ name: '  ', percentage: '15' }), { error: 'Name and percentage are required' }],
    [form({ name: 'VAT', percentage: '101' }), { error: 'Percentage must be between 0 and 100' }],
    [form({ name: 'VAT', percentage: '-1' }), { error: 'Percentage must be between 0 and 100' }],
    [form({ name: 'VAT', percentage: 'abc' }), { error: 'Percentage must be a number' }],
  ])('%j', (input, expected) => {
    expect(taxRateCreateBody(input)).toEqual(expected);
  });
});

describe('taxRateEditDiff', () => {
  const rate: TaxRate = { id: 1, name: 'VAT', code: 'V', percentage: '15.00', is_default: 0 };
  it.each([
    [form({ name: 'VAT', code: 'V', percentage: '15' }), { body: {} }],
    [form({ name: '', code: 'V', percentage: '' }), { body: {} }],
    [
      form({ name: 'Standard', code: '', percentage: '14', is_default: true }),
      { body: { name: 'Standard', code: '', percentage: 14, is_default: 1 } },
    ],
    [form({ name: 'VAT', code: 'V', percentage: '150' }), { error: 'Percentage must be between 0 and 100' }],
  ])('%j', (input, expected) => {
    expect(taxRateEditDiff(input, rate)).toEqual(expected);
  });

  it('compares a missing code and flag as empty and off', () => {
    expect(taxRateEditDiff(form({ name: 'Zero', percentage: '0' }), { id: 2, name: 'Zero', percentage: 0 })).toEqual({
      body: {},
    });
    expect(
      taxRateEditDiff(form({ name: 'Zero', percentage: '0' }), { id: 2, name: 'Zero', percentage: 0, is_default: 1 }),
    ).toEqual({
      body: { is_default: 0 },
    });
  });
});

describe('rates lists', () => {
  const rates: TaxRate[] = [
    { id: 1, name: 'Zero', percentage: 0 },
    { id: 2, name: 'Standard', code: 'VAT', percentage: '15', is_default: 1 },
  ];
  it('searches name and code', () => {
    expect(filterTaxRates(rates, 'va').map((rate) => rate.id)).toEqual([2]);
    expect(filterTaxRates(rates, '').length).toBe(2);
  });
  it('presets the default rate only on a fresh document', () => {
    expect(defaultRatePreset(rates, 0)).toEqual({ key: '2', percentage: 15 });
    expect(defaultRatePreset(rates, 7)).toBeNull();
    expect(defaultRatePreset([rates[0]], 0)).toBeNull();
  });
});
