import { describe, expect, it } from 'vitest';
import {
  asOfPreset,
  balanceSheetFigures,
  financialYearRange,
  periodRange,
  profitLossMatrix,
  profitMargin,
  trialBalanceFigures,
  overviewFigures,
  printsMonths,
} from './statementRules';

const sheet = (extra: Record<string, unknown>) => ({
  assets: { accounts: [], total: 1000 },
  liabilities: { accounts: [], total: 400 },
  equity: { accounts: [], total: 500 },
  ...extra,
});

describe('balance sheet', () => {
  it.each([
    [{ net_income: 100 }, { liabilitiesAndEquity: 1000, balanced: true, equityWithNetIncome: 600, showNetIncome: true }],
    [{}, { liabilitiesAndEquity: 900, balanced: false, difference: 100, showNetIncome: false }],
    [{ net_income: -50 }, { liabilitiesAndEquity: 850, equityWithNetIncome: 450, showNetIncome: true }],
    [{ net_income: 100, total_liabilities_and_equity: '999.995' }, { balanced: true }],
  ])('with %j', (extra, expected) => expect(balanceSheetFigures(sheet(extra))).toMatchObject(expected));

  it('keeps the sign of a contra account so the lines add up to the total', () => {
    const figures = balanceSheetFigures({
      assets: {
        accounts: [
          { account_id: 1, account_name: 'Equipment', amount: '1000.00' },
          { account_id: 2, account_name: 'Accumulated Depreciation', amount: -250 },
        ],
        total: 750,
      },
    });
    const lines = figures.assets.lines;
    expect(lines[1].amount).toBe(-250);
    expect(lines.reduce((sum, l) => sum + l.amount, 0)).toBe(figures.assets.total);
  });
});

describe('profit and loss', () => {
  const reply = {
    months: [
      {
        month: '2024-01',
        revenue: { accounts: [{ account_name: 'Sales', amount: 200 }], total: 200 },
        cost_of_sales: {
          accounts: [
            { account_name: 'Rent Expense', account_type: 'expense', amount: 30 },
            { account_name: 'Cost Of Goods Sold', account_type: 'expense', amount: 50 },
          ],
          total: 80,
        },
        expenses: { accounts: [{ account_name: 'Wages', account_type: 'expense', amount: '0.10' }], total: 0.1 },
      },
      {
        month: '2024-02',
        revenue: { accounts: [{ name: 'Sales', amount: '100.20' }], total: 100.2 },
        cogs: { accounts: [], total: 0 },
        operating_expenses: { accounts: [{ account_name: 'Wages', amount: 0.2 }], total: 0.2 },
      },
    ],
  };

  it('moves expense accounts out of cost of sales, except cost of goods', () => {
    const m = profitLossMatrix(reply);
    expect(m.reclassified).toBe(true);
    expect(m.rows.map((r) => [r.kind, r.name, r.months, r.total])).toEqual([
      ['revenue', 'Sales', [200, 100.2], 300.2],
      ['cost', 'Cost Of Goods Sold', [50, 0], 50],
      ['expense', 'Rent Expense', [30, 0], 30],
      ['expense', 'Wages', [0.1, 0.2], 0.3],
    ]);
    expect(m.totals.gross).toEqual({ months: [150, 100.2], total: 250.2 });
    expect(m.totals.net).toEqual({ months: [119.9, 100], total: 219.9 });
    expect(m.margin).toBe('73.3%');
  });

  it.each([
    [0, 10, 'N/A'],
    [200, 50, '25.0%'],
    [-5, 1, 'N/A'],
  ])('margin of revenue %d and net %d is %s', (revenue, net, text) => expect(profitMargin(revenue, net)).toBe(text));
});

describe('trial balance', () => {
  it.each([
    [500, 499.995, true],
    [500, 499.98, false],
  ])('debits %d and credits %d balanced: %s', (debit, credit, balanced) =>
    expect(trialBalanceFigures({ totals: { total_debits: debit, credit } }).balanced).toBe(balanced),
  );

  it('reads the fallback keys and leaves out empty rows', () => {
    const t = trialBalanceFigures({
      accounts: [
        { account_id: 1, account_name: 'Bank', debit: '120.00' },
        { account_id: 2, account_name: 'Sales', amount_credit: 120 },
        { account_id: 3, account_name: 'Idle', debit_balance: 0.00001, credit_balance: 0 },
      ],
    });
    expect(t.rows.map((r) => [r.name, r.debit, r.credit])).toEqual([
      ['Bank', 120, 0],
      ['Sales', 0, 120],
    ]);
    expect(t.difference).toBe(0);
  });
});

describe('dates', () => {
  const today = new Date(2025, 4, 20);
  it.each([
    ['today', '2025-05-20'],
    ['month-end', '2025-05-31'],
    ['last-month', '2025-04-30'],
    ['year-end', '2024-12-31'],
  ] as const)('as-of %s is %s', (key, date) => expect(asOfPreset(key, today)).toBe(date));

  it.each([
    ['this-month', { from: '2025-05-01', to: '2025-05-31' }],
    ['last-month', { from: '2025-04-01', to: '2025-04-30' }],
    ['last-year', { from: '2024-01-01', to: '2024-12-31' }],
    ['q1', { from: '2025-01-01', to: '2025-03-31' }],
    ['q4', { from: '2025-10-01', to: '2025-12-31' }],
    ['custom', null],
  ] as const)('period %s', (key, range) => expect(periodRange(key, today)).toEqual(range));

  it.each([
    [2024, 12, { start: '2024-12-01', end: '2025-11-30' }],
    [2025, 3, { start: '2025-03-01', end: '2026-02-28' }],
    [2024, 1, { start: '2024-01-01', end: '2024-12-31' }],
    [2024, 0, { start: '2024-01-01', end: '2024-12-31' }],
  ])('financial year %i from month %i', (year, month, range) => expect(financialYearRange(year, month)).toEqual(range));
});

describe('printsMonths', () => {
  it.each([
    [{ from: '2025-01-01', to: '2025-12-31' }, true, true],
    [{ from: '2025-01-01', to: '2026-01-31' }, true, false], // 13 months: totals only
    [{ from: '2025-03-01', to: '2026-02-28' }, true, true],
    [{ from: '2025-01-01', to: '2025-03-31' }, false, false],
  ])('%j monthly=%s -> %s', (range, monthly, expected) => {
    expect(printsMonths(range, monthly)).toBe(expected);
  });
});

describe('overviewFigures', () => {
  // Balance sheet as of today: assets 10 500, liabilities -200 (a debit balance), this year's net
  // income -1 234.56 (a loss). Net worth = 10 500 - -200 = 10 700.
  const sheet = {
    assets: { accounts: [], total: 10500 },
    liabilities: { accounts: [], total: -200 },
    equity: { accounts: [], total: 11934.56 },
    net_income: -1234.56,
  };
  const allTime = { revenue: 9000, costOfSales: 4000, expenses: 3000 };
  it.each([
    // This year's profit and loss: expenses already include cost of sales.
    [
      { revenue: 5000, expenses: 6234.56 },
      { revenue: 5000, expenses: 6234.56 },
    ],
    // No financial year: the accounts' balances since the start, cost of sales counted.
    [null, { revenue: 9000, expenses: 7000 }],
  ])('profit and loss %j', (pl, expected) => {
    expect(overviewFigures(sheet, pl, allTime)).toEqual({ ...expected, netIncome: -1234.56, netWorth: 10700 });
  });
});
