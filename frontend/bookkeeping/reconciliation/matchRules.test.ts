import { describe, expect, it } from 'vitest';
import { leftToSettle, nextAmount, toCents } from './matchRules';

describe('settling a line', () => {
  it('reads amounts exactly, in cents', () => {
    expect([toCents('1150'), toCents('0.1'), toCents('-85.50'), toCents('1 725,05'), toCents('1.234'), toCents('x')]).toEqual([
      115000,
      10,
      -8550,
      172505,
      null,
      null,
    ]);
  });

  it('gives each ticked document what it owes, up to what is left of the line', () => {
    expect(nextAmount('1725.00', '575.00', [])).toBe('575.00');
    expect(nextAmount('1725.00', '1150.00', ['575.00'])).toBe('1150.00');
    expect(nextAmount('-500.00', '1150.00', [])).toBe('500.00');
    expect(nextAmount('500.00', '200.00', ['500.00'])).toBe('0.00');
  });

  it('is settled when the chosen amounts add up to the line, whatever its sign', () => {
    expect(leftToSettle('1725.00', ['575.00', '1150.00'])).toBe(0);
    expect(leftToSettle('-0.30', ['0.10', '0.10'])).toBe(10);
  });
});
