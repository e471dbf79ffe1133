// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { monthName, taxYearName, taxYearOf } from './returnRules';

describe('tax return rules', () => {
  it('names months and tax years', () => {
    expect(monthName('2026-03')).toBe('March 2026');
    expect(monthName('2026-13')).toBe('2026-13');
    expect(taxYearOf('2027-02-28')).toBe(2026);
    expect(taxYearOf('2027-03-01')).toBe(2027);
    expect(taxYearName(2099)).toBe('2099/00');
  });
});
