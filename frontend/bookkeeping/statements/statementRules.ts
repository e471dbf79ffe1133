// What the statement views show, computed from the service's replies: as-of and period
// presets, the balance sheet's sections and balance, the profit and loss matrix with its
// reclassification, the trial balance's rows and totals, and the financial year's range.
// Sums are taken in whole cents so 0.1 + 0.2 never shows as out of balance.
import { toLocalDateString } from '@/core/lib/dates';
import { toAmount } from '@/core/lib/money';
import { isObject, type Json } from '@/core/lib/reply';

const cents = (value: unknown) => Math.round(toAmount(value) * 100);
const fromCents = (c: number) => c / 100;
const day = (y: number, m: number, d: number) => toLocalDateString(new Date(y, m, d));
const list = (value: unknown): Json[] => (Array.isArray(value) ? value.filter(isObject) : []);

// ---- presets ----

export const AS_OF_PRESETS = [
  { key: 'today', label: 'Today' },
  { key: 'month-end', label: 'Month End' },
  { key: 'last-month', label: 'Last Month' },
  { key: 'year-end', label: 'Year End' },
] as const;

export function asOfPreset(key: (typeof AS_OF_PRESETS)[number]['key'], today: Date): string {
  const y = today.getFullYear();
  const m = today.getMonth();
  if (key === 'today') return toLocalDateString(today);
  if (key === 'month-end') return day(y, m + 1, 0);
  if (key === 'last-month') return day(y, m, 0);
  return day(y - 1, 11, 31);
}

export const PERIOD_PRESETS = [
  { key: 'this-month', label: 'This Month' },
  { key: 'last-month', label: 'Last Month' },
  { key: 'this-year', label: 'This Year' },
  { key: 'last-year', label: 'Last Year' },
  { key: 'q1', label: 'Q1' },
  { key: 'q2', label: 'Q2' },
  { key: 'q3', label: 'Q3' },
  { key: 'q4', label: 'Q4' },
  { key: 'custom', label: 'Custom Range' },
] as const;

export type PeriodKey = (typeof PERIOD_PRESETS)[number]['key'];

/** The preset's first and last day; null for a custom range without both ends. */
export function periodRange(
  key: PeriodKey,
  today: Date,
  custom?: { from?: string; to?: string },
): { from: string; to: string } | null {
  const y = today.getFullYear();
  const m = today.getMonth();
  const quarter = (q: number) => ({ from: day(y, q * 3, 1), to: day(y, q * 3 + 3, 0) });
  switch (key) {
    case 'this-month':
      return { from: day(y, m, 1), to: day(y, m + 1, 0) };
    case 'last-month':
      return { from: day(y, m - 1, 1), to: day(y, m, 0) };
    case 'this-year':
      return { from: day(y, 0, 1), to: day(y, 11, 31) };
    case 'last-year':
      return { from: day(y - 1, 0, 1), to: day(y - 1, 11, 31) };
    case 'q1':
      return quarter(0);
    case 'q2':
      return quarter(1);
    case 'q3':
      return quarter(2);
    case 'q4':
      return quarter(3);
    default:
      return custom?.from && custom.to ? { from: custom.from, to: custom.to } : null;
  }
}

// ---- balance sheet ----

export interface StatementLine {
  id: string;
  name: string;
  amount: number;
}

export interface Section {
  lines: StatementLine[];
  total: number;
}

function section(value: unknown): Section {
  const s = isObject(value) ? value : {};
  const lines = list(s.accounts).map((a, i) => ({
    id: String(a.account_id ?? `row-${i}`),
    name: String(a.account_name ?? a.name ?? 'Unnamed'),
    amount: toAmount(a.amount),
  }));
  return { lines, total: toAmount(s.total) };
}

export interface BalanceSheetFigures {
  assets: Section;
  liabilities: Section;
  equity: Section;
  netIncome: number | null;
  showNetIncome: boolean;
  equityWithNetIncome: number;
  liabilitiesAndEquity: number;
  balanced: boolean;
  difference: number;
}

/**
 * Lines keep their signs (a contra account such as accumulated depreciation shows negative),
 * so every section adds up to the total shown under it.
 */
export function balanceSheetFigures(data: Json): BalanceSheetFigures {
  const assets = section(data.assets);
  const liabilities = section(data.liabilities);
  const equity = section(data.equity);
  const netIncome = data.net_income === undefined || data.net_income === null ? null : toAmount(data.net_income);
  const showNetIncome = netIncome !== null && netIncome !== 0;
  const l =
    data.total_liabilities_and_equity !== undefined && data.total_liabilities_and_equity !== null
      ? cents(data.total_liabilities_and_equity)
      : cents(liabilities.total) + cents(equity.total) + cents(netIncome ?? 0);
  const difference = cents(assets.total) - l;
  return {
    assets,
    liabilities,
    equity,
    netIncome,
    showNetIncome,
    equityWithNetIncome: fromCents(cents(equity.total) + cents(netIncome ?? 0)),
    liabilitiesAndEquity: fromCents(l),
    balanced: Math.abs(difference) < 1,
    difference: fromCents(difference),
  };
}

// ---- profit and loss ----

export type Kind = 'revenue' | 'cost' | 'expense';

interface PlAccount {
  id?: string;
  name: string;
  type: string;
  cents: number;
}

function plAccounts(value: unknown): PlAccount[] {
  const s = isObject(value) ? value : {};
  return list(s.accounts).map((a) => ({
    id: a.account_id === undefined || a.account_id === null ? undefined : String(a.account_id),
    name: String(a.account_name ?? a.name ?? 'Unnamed') || 'Unnamed',
    type: String(a.account_type ?? ''),
    cents: cents(a.amount),
  }));
}

export interface MatrixRow {
  kind: Kind;
  /** The account, when the reply names it: its transactions report is one click away. */
  accountId?: string;
  name: string;
  months: number[];
  total: number;
}

export interface ProfitLossMatrix {
  months: string[];
  rows: MatrixRow[];
  totals: Record<'revenue' | 'cost' | 'expense' | 'gross' | 'net', { months: number[]; total: number }>;
  reclassified: boolean;
  margin: string;
}

/** Monthly replies as a matrix; expense accounts the service put under cost of sales move to expenses. */
export function profitLossMatrix(data: Json): ProfitLossMatrix {
  const monthList = list(data.months);
  const months = monthList.map((m) => String(m.month ?? ''));
  const cells = new Map<string, MatrixRow>();
  let reclassified = false;
  const sums = { revenue: months.map(() => 0), cost: months.map(() => 0), expense: months.map(() => 0) };
  monthList.forEach((month, i) => {
    const cost: PlAccount[] = [];
    const expenses = plAccounts(month.expenses ?? month.operating_expenses);
    for (const a of plAccounts(month.cost_of_sales ?? month.cogs)) {
      const staysCost = a.type === 'cost_of_sales' || a.name.toLowerCase().includes('cost of goods') || a.type !== 'expense';
      if (staysCost) cost.push(a);
      else {
        expenses.push(a);
        reclassified = true;
      }
    }
    const place = (kind: Kind, accounts: PlAccount[]) => {
      for (const a of accounts) {
        const key = `${kind}|${a.name}`;
        const row = cells.get(key) ?? { kind, accountId: a.id, name: a.name, months: months.map(() => 0), total: 0 };
        row.months[i] += a.cents;
        row.total += a.cents;
        cells.set(key, row);
        sums[kind][i] += a.cents;
      }
    };
    place('revenue', plAccounts(month.revenue));
    place('cost', cost);
    place('expense', expenses);
  });
  const order: Kind[] = ['revenue', 'cost', 'expense'];
  const rows = [...cells.values()]
    .sort((a, b) => order.indexOf(a.kind) - order.indexOf(b.kind) || a.name.localeCompare(b.name))
    .map((r) => ({ ...r, months: r.months.map(fromCents), total: fromCents(r.total) }));
  const gross = months.map((_, i) => sums.revenue[i] - sums.cost[i]);
  const net = months.map((_, i) => gross[i] - sums.expense[i]);
  const line = (v: number[]) => ({ months: v.map(fromCents), total: fromCents(v.reduce((a, b) => a + b, 0)) });
  const totals = {
    revenue: line(sums.revenue),
    cost: line(sums.cost),
    expense: line(sums.expense),
    gross: line(gross),
    net: line(net),
  };
  return { months, rows, totals, reclassified, margin: profitMargin(totals.revenue.total, totals.net.total) };
}

export function profitMargin(revenue: number, netIncome: number): string {
  return revenue > 0 ? `${((netIncome / revenue) * 100).toFixed(1)}%` : 'N/A';
}

// ---- trial balance ----

export interface TrialBalanceFigures {
  rows: { id: string; name: string; debit: number; credit: number }[];
  debit: number;
  credit: number;
  difference: number;
  balanced: boolean;
}

const firstOf = (o: Json, ...keys: string[]) => {
  const key = keys.find((k) => o[k] !== undefined && o[k] !== null);
  return key ? toAmount(o[key]) : 0;
};

export function trialBalanceFigures(data: Json): TrialBalanceFigures {
  const rows = list(data.accounts)
    .map((a, i) => ({
      id: String(a.account_id ?? `row-${i}`),
      name: String(a.account_name ?? ''),
      debit: firstOf(a, 'debit_balance', 'debit', 'amount_debit'),
      credit: firstOf(a, 'credit_balance', 'credit', 'amount_credit'),
    }))
    .filter((r) => Math.abs(r.debit) >= 0.0001 || Math.abs(r.credit) >= 0.0001);
  const totals = isObject(data.totals) ? data.totals : {};
  const debit = firstOf(totals, 'total_debits', 'debit');
  const credit = firstOf(totals, 'total_credits', 'credit');
  const difference = totals.difference !== undefined && totals.difference !== null ? toAmount(totals.difference) : debit - credit;
  return { rows, debit, credit, difference, balanced: Math.abs(debit - credit) < 0.01 };
}

// ---- financial year ----

/** Start month 3 of 2025 runs from 2025-03-01 to 2026-02-28. */
export function financialYearRange(year: number, startMonth: number): { start: string; end: string } {
  const m = Math.min(12, Math.max(1, Math.trunc(startMonth) || 1));
  return { start: day(year, m - 1, 1), end: day(year + 1, m - 1, 0) };
}

export interface FinancialPeriod {
  year?: number;
  period_name?: string;
  start_date?: string;
  end_date?: string;
  status?: string;
}

/** The financial period whose range holds `date` (YYYY-MM-DD), if any. */
export function periodCovering(periods: readonly FinancialPeriod[], date: string): FinancialPeriod | null {
  return periods.find((p) => (p.start_date ?? '') <= date && date <= (p.end_date ?? '')) ?? null;
}

/** Whether the PDF prints monthly columns: up to twelve months fit; longer ranges print totals only. */
export function printsMonths(range: { from: string; to: string } | null | undefined, monthly: boolean): boolean {
  if (!monthly) return false;
  if (!range) return true;
  const months =
    (Number(range.to.slice(0, 4)) - Number(range.from.slice(0, 4))) * 12 +
    Number(range.to.slice(5, 7)) -
    Number(range.from.slice(5, 7)) +
    1;
  return months <= 12;
}

export interface OverviewFigures {
  revenue: number;
  expenses: number;
  netIncome: number;
  netWorth: number;
}

/**
 * The overview's cards from the statements themselves, so they never disagree with them: net
 * income and net worth from the balance sheet as of today, revenue and expenses (cost of sales
 * included) from this financial year's profit and loss. Without a financial year every result
 * so far is this year's, and the accounts' balances (`sinceTheStart`) give the same figures.
 */
export function overviewFigures(
  sheet: Json,
  yearProfitLoss: Json | null,
  sinceTheStart: { revenue: number; costOfSales: number; expenses: number },
): OverviewFigures {
  const b = balanceSheetFigures(sheet);
  const revenue = yearProfitLoss ? toAmount(yearProfitLoss.revenue) : sinceTheStart.revenue;
  const expenses = yearProfitLoss
    ? toAmount(yearProfitLoss.expenses)
    : fromCents(cents(sinceTheStart.costOfSales) + cents(sinceTheStart.expenses));
  return {
    revenue,
    expenses,
    netIncome: b.netIncome ?? 0,
    netWorth: fromCents(cents(b.assets.total) - cents(b.liabilities.total)),
  };
}
