import { describe, expect, it } from 'vitest';
import { creditBody } from './ClientCreditsTab';
import { pageCount, parseServiceDate, readDetails, readPaged, searchRows, showMoney } from './detailsRules';

describe('client page replies', () => {
  it('reads paged rows with the total, else the rows received', () => {
    expect(readPaged({ data: { items: [{}, {}], pagination: { total: 41 } } }, 'items')).toEqual({ rows: [{}, {}], total: 41 });
    expect(readPaged({ message: { notifications: [{}] } }, 'items', 'notifications')).toEqual({ rows: [{}], total: 1 });
    expect(pageCount(41, 20)).toBe(3);
    expect(pageCount(0, 20)).toBe(1);
  });

  it('unwraps the details from data, else the reply', () => {
    expect(readDetails({ data: { client: { id: 1 } } })?.client?.id).toBe(1);
    expect(readDetails({ client: { id: 2 } })?.client?.id).toBe(2);
  });
});

describe('display', () => {
  it('reads a date-time with a blank between date and time', () => {
    const date = parseServiceDate('2025-03-05 14:30:00');
    expect(date?.getHours()).toBe(14);
    expect(parseServiceDate('not a date')).toBeNull();
  });

  it.each([
    [undefined, 'ZAR', '-'],
    ['abc', 'ZAR', 'abc'],
    ['12.5', undefined, '12.50'],
    [12.5, 'NOPE', '12.50'],
  ])('shows money %s %s as %s', (value, currency, shown) => {
    expect(showMoney(value, currency)).toBe(shown);
  });

  it('searches the named fields in any case', () => {
    const rows = [{ notes: 'Refund' }, { type: 'add' }];
    expect(searchRows(rows, 'REF', ['notes', 'type'])).toEqual([{ notes: 'Refund' }]);
  });
});

describe('credit body', () => {
  it('sends notes only when written', () => {
    expect(creditBody('50', '')).toEqual({ amount: 50 });
    expect(creditBody('50', ' refund ')).toEqual({ amount: 50, notes: 'refund' });
  });
});
