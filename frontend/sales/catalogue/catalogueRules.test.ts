import { describe, expect, it } from 'vitest';
import {
  EMPTY_ENTRY_FORM,
  buildEntryBody,
  groupColour,
  groupSections,
  priceFiguresByCurrency,
  toCatalogueEntry,
  toServiceGroup,
  priceRefusal,
} from './catalogueRules';

describe('groupColour', () => {
  it.each([
    // "ab": h = 97, then 98 + ((97 << 5) - 97) = 3105; 3105 mod 360 = 225.
    ['ab', 225],
    ['', 0],
    // Long enough for the shift to wrap at 32 bits while the sum stays exact.
    ['Professional Services & Consulting', 313],
  ])('%j has hue %i', (name, hue) => {
    expect(groupColour(name)).toBe(`hsl(${hue}, 65%, 55%)`);
  });
});

describe('toCatalogueEntry', () => {
  it('fills the view fields with their fallbacks', () => {
    expect(toCatalogueEntry({ id: 3, name: 'Web', is_active: 1, created_at: '2025-01-02 03:04:05' })).toMatchObject({
      group_id: null,
      category: 'Uncategorised',
      description: '',
      price: '0',
      currency: 'ZAR',
      usage_count: 0,
      billing_type: 'one_off',
      is_active: true,
      created_at: '2025-01-02T03:04:05',
    });
    expect(toCatalogueEntry({ id: 3, category_id: '7', category: 'Design', unit_price: 12.5, is_active: 0 })).toMatchObject({
      group_id: 7,
      category_id: 7,
      category: 'Design',
      price: '12.5',
      is_active: false,
    });
    expect(toServiceGroup({ id: 1, name: 'Services' })).toMatchObject({ product_count: 0, description: '', is_active: false });
  });
});

describe('buildEntryBody', () => {
  it.each([
    [
      { name: ' Web ', price: '' },
      true,
      { name: 'Web', description: '', unit_price: '0', currency: 'ZAR', billing_type: 'one_off', is_active: 1 },
    ],
    [
      { name: 'W', price: '12.50', sku: ' S1 ', billing_type: 'recurring' as const, billing_period: 'yearly', is_active: false },
      true,
      {
        name: 'W',
        description: '',
        unit_price: '12.50',
        currency: 'ZAR',
        billing_type: 'recurring',
        billing_period: 'yearly',
        sku: 'S1',
        is_active: 0,
      },
    ],
    [{ name: 'W', group_id: '4' }, true, { category_id: 4 }],
    [{ name: 'W', group_id: '4', use_new_category: true, new_category: ' Design ' }, true, { category: 'Design' }],
    [{ name: 'W', group_id: '4', use_new_category: true, new_category: '  ' }, true, { category_id: 4 }],
    [{ name: 'W', group_id: 'Legacy' }, false, { category: 'Legacy' }],
  ])('%j', (fields, creating, expected) => {
    expect(buildEntryBody({ ...EMPTY_ENTRY_FORM, ...fields }, creating)).toMatchObject(expected);
  });

  it('drops a "null" choice on create only', () => {
    expect(buildEntryBody({ ...EMPTY_ENTRY_FORM, name: 'W', group_id: 'NULL' }, true)).not.toHaveProperty('category');
    expect(buildEntryBody({ ...EMPTY_ENTRY_FORM, name: 'W', group_id: 'null' }, false)).toHaveProperty('category', 'null');
    expect(buildEntryBody({ ...EMPTY_ENTRY_FORM, name: 'W' }, true)).not.toHaveProperty('billing_period');
  });
});

describe('priceRefusal', () => {
  it.each([
    ['', null],
    ['0', null],
    ['12.50', null],
    ['-0.01', 'The price cannot be negative'],
    ['-5', 'The price cannot be negative'],
    ['abc', 'Enter the price as a number'],
  ])('%j', (text, message) => {
    expect(priceRefusal(text)).toBe(message);
  });
});

describe('sections and figures', () => {
  const entries = [
    toCatalogueEntry({ id: 1, name: 'Web build', category_id: 1, category_name: 'Dev', unit_price: '100', is_active: 1 }),
    toCatalogueEntry({
      id: 2,
      name: 'Hosting',
      sku: 'HOST-1',
      billing_type: 'recurring',
      unit_price: '50',
      currency: 'USD',
      is_active: 1,
    }),
    toCatalogueEntry({ id: 3, name: 'Logo', category_id: 1, category_name: 'Dev', unit_price: '20', is_active: true }),
    toCatalogueEntry({ id: 4, name: 'Old', unit_price: 'n/a', is_active: 0 }),
  ];

  it('splits entries into group sections and ungrouped', () => {
    const { sections, ungrouped } = groupSections([toServiceGroup({ id: 1, name: 'Dev' })], entries);
    expect(sections[0].entries.map((entry) => entry.id)).toEqual([1, 3]);
    expect(ungrouped.map((entry) => entry.id)).toEqual([2, 4]);
  });

  it('totals prices per currency instead of summing rand and dollars', () => {
    expect(priceFiguresByCurrency(entries)).toEqual([
      { currency: 'ZAR', count: 3, total: 120, average: 40 },
      { currency: 'USD', count: 1, total: 50, average: 50 },
    ]);
    expect(priceFiguresByCurrency([])).toEqual([]);
  });
});
