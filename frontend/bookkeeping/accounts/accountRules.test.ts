import { describe, expect, it } from 'vitest';
import { chartFigures, nextAccountCode, overviewFigures, type LedgerAccount } from './accountRules';
import { genericRows } from './genericAccounts';

const codes = (...list: string[]) => list.map((account_code) => ({ account_code }));

describe('nextAccountCode', () => {
  it.each([
    ['asset', codes('1100', '1101', '1103'), '1102'],
    ['asset', [], '1100'],
    ['asset', codes('1abc', '1100'), '1101'],
    ['asset', codes('11x0'), '1100'],
    ['liability', codes('1100'), '2100'],
    // Codes are unique across the portfolio: another type's 2100 still blocks it.
    ['liability', codes('2100'), '2101'],
    ['cost_of_sales', codes('6100'), '5100'],
    ['expense', codes('5100', '5101'), '6100'],
    ['mystery', [], '9100'],
    ['asset', codes(...Array.from({ length: 900 }, (_, i) => `1${100 + i}`)), '11000'],
  ])('%s over %j -> %s', (type, accounts, expected) => {
    expect(nextAccountCode(type, accounts)).toBe(expected);
  });
});

describe('genericRows', () => {
  it('gives cost of sales and expenses their own ranges and marks existing names as duplicates', () => {
    const rows = genericRows([{ id: 1, account_name: 'bank account', account_code: '1999', account_type: 'asset' }]);
    const cogs = rows.find((row) => row.name === 'Cost Of Goods Sold')!;
    expect(cogs).toMatchObject({ type: 'cost_of_sales', code: '5117' });
    expect(rows.find((row) => row.name === 'Rent Expense')!.code).toBe('6118');
    expect(rows.find((row) => row.name === 'Bank Account')).toMatchObject({ duplicate: true, selected: false });
  });

  it('never proposes a code the portfolio or an earlier row holds', () => {
    const existing: LedgerAccount[] = [
      { id: 1, account_name: 'Old bank', account_code: '1100', account_type: 'asset' },
      { id: 2, account_name: 'Odd', account_code: '6118', account_type: 'asset' },
    ];
    const rows = genericRows(existing);
    const all = [...existing.map((a) => a.account_code), ...rows.map((r) => r.code)];
    expect(new Set(all).size).toBe(all.length);
  });
});

describe('figures', () => {
  const accounts: LedgerAccount[] = [
    { id: 1, account_type: 'asset', current_balance: '1000.00' },
    { id: 2, account_type: 'liability', current_balance: -500 },
    { id: 3, account_type: 'revenue', current_balance: '-800' },
    { id: 4, account_type: 'expense', current_balance: '300' },
    { id: 5, account_type: 'cost_of_sales', current_balance: '200' },
  ];
  it('leaves cost of sales out of the overview but not out of the chart', () => {
    expect(overviewFigures(accounts)).toEqual({ revenue: 800, expenses: 300, netIncome: 500, netWorth: 500 });
    expect(chartFigures(accounts)).toEqual({ assets: 1000, liabilities: 500, netWorth: 500, netIncome: 300 });
  });
});
