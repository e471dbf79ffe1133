import { describe, expect, it } from 'vitest';
import { accountReportPath } from './AccountLink';
import { bookFigures, choosableAccounts, nextAccountCode, shownBalance, type LedgerAccount } from './accountRules';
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

describe('bookFigures', () => {
  // Balances are debits - credits. Worked by hand, credit-natured types read credit-positive:
  //   asset 1000 | liability -500 -> 500 | revenue -800 -> 800 | expense 300 | cost of sales 200
  //   net income = 800 - 200 - 300 = 300; net worth = 1000 - 500 = 500.
  const accounts: LedgerAccount[] = [
    { id: 1, account_type: 'asset', current_balance: '1000.00' },
    { id: 2, account_type: 'liability', current_balance: -500 },
    { id: 3, account_type: 'revenue', current_balance: '-800' },
    { id: 4, account_type: 'expense', current_balance: '300' },
    { id: 5, account_type: 'cost_of_sales', current_balance: '200' },
  ];
  it('counts cost of sales in net income', () => {
    expect(bookFigures(accounts)).toMatchObject({ netIncome: 300, netWorth: 500, revenue: 800, costOfSales: 200 });
  });

  // A debit balance on a liability or revenue account lowers the total instead of raising it:
  //   liabilities -500 (credit 500) and +1000 (debit 1000) -> 500 - 1000 = -500; net worth 1000 - -500 = 1500.
  //   revenue -800 and +200 (a refund beyond the sales) -> 800 - 200 = 600; net income 600 - 200 - 300 = 100.
  it('keeps the sign of balances on the unusual side', () => {
    const unusual = [
      ...accounts,
      { id: 6, account_type: 'liability', current_balance: '1000.00' },
      { id: 7, account_type: 'revenue', current_balance: '200.00' },
    ];
    expect(shownBalance(unusual[5])).toBe(-1000);
    expect(bookFigures(unusual)).toMatchObject({ liabilities: -500, netWorth: 1500, revenue: 600, netIncome: 100 });
  });
});

describe('choosableAccounts', () => {
  const accounts: LedgerAccount[] = [{ id: 1, is_active: true }, { id: 2, is_active: false }, { id: 3 }];
  it.each([
    ['', [1, 3]],
    ['2', [1, 2, 3]], // the line already names it
    ['1', [1, 3]],
  ])('chosen %s offers %j', (chosen, ids) => {
    expect(choosableAccounts(accounts, chosen).map((a) => a.id)).toEqual(ids);
  });
});

describe('accountReportPath', () => {
  it.each([
    [12, { to: '2026-02-28' }, '/bookkeeping/accounts/12/transactions?to=2026-02-28'],
    ['7', { from: '2026-01-01', to: '' }, '/bookkeeping/accounts/7/transactions?from=2026-01-01'],
    // Earlier years' earnings are a computed row without an account.
    ['row-3', {}, null],
  ])('%s %j -> %s', (id, range, path) => {
    expect(accountReportPath(id, range)).toBe(path);
  });
});
