// The chart of accounts: types, proposed codes, the baseline set and the figures the views show.
import { toAmount } from '@/core/lib/money';

export type AccountType = 'asset' | 'liability' | 'equity' | 'revenue' | 'cost_of_sales' | 'expense';

export interface LedgerAccount {
  id: number;
  account_code?: string;
  account_name?: string;
  account_type?: string;
  parent_account_id?: number | null;
  description?: string;
  is_active?: boolean;
  current_balance?: string | number;
  /** Raised by every save; an update names the one it was based on. */
  version?: number;
}

export const ACCOUNT_TYPES: { key: AccountType; label: string; tab: string; digit: number }[] = [
  { key: 'asset', label: 'Asset', tab: 'Assets', digit: 1 },
  { key: 'liability', label: 'Liability', tab: 'Liabilities', digit: 2 },
  { key: 'equity', label: 'Equity', tab: 'Equity', digit: 3 },
  { key: 'revenue', label: 'Revenue', tab: 'Revenue', digit: 4 },
  { key: 'cost_of_sales', label: 'Cost of Sales', tab: 'Cost of Sales', digit: 5 },
  { key: 'expense', label: 'Expense', tab: 'Expense', digit: 6 },
];

export function typeDigit(type: string): number {
  return ACCOUNT_TYPES.find((t) => t.key === type)?.digit ?? 9;
}

/**
 * The next free code for a type: its digit followed by the lowest free number from 100. Every code
 * already in use counts, whatever its account's type, since codes are unique in the portfolio.
 */
export function nextAccountCode(type: string, accounts: readonly Pick<LedgerAccount, 'account_code'>[]): string {
  const digit = String(typeDigit(type));
  const taken = new Set<number>();
  for (const account of accounts) {
    const code = String(account.account_code ?? '');
    if (!code.startsWith(digit)) continue;
    const rest = /^\d+/.exec(code.slice(1));
    if (rest && rest[0].length === code.length - 1) taken.add(Number(rest[0]));
  }
  let number = 100;
  while (taken.has(number)) number += 1;
  return `${digit}${number}`;
}

const CREDIT_NATURED = ['revenue', 'liability', 'equity'];

/**
 * The balance as the statements read it: revenue, liability and equity accounts credit-positive,
 * the others debit-positive. A balance on the unusual side keeps its minus sign (a liability in
 * debit reads -200.00), so every total the views add up agrees with the balance sheet.
 */
export function shownBalance(account: LedgerAccount): number {
  const balance = toAmount(account.current_balance);
  if (!CREDIT_NATURED.includes(String(account.account_type))) return balance;
  return balance === 0 ? 0 : -balance;
}

function totalOf(accounts: readonly LedgerAccount[], type: AccountType): number {
  const cents = accounts.filter((a) => a.account_type === type).reduce((sum, a) => sum + Math.round(shownBalance(a) * 100), 0);
  return cents / 100;
}

/**
 * The one set of figures the overview and the chart show. Net income is revenue less cost of
 * sales less expenses; net worth is assets less liabilities.
 */
export function bookFigures(accounts: readonly LedgerAccount[]) {
  const assets = totalOf(accounts, 'asset');
  const liabilities = totalOf(accounts, 'liability');
  const revenue = totalOf(accounts, 'revenue');
  const costOfSales = totalOf(accounts, 'cost_of_sales');
  const expenses = totalOf(accounts, 'expense');
  return {
    assets,
    liabilities,
    netWorth: (Math.round(assets * 100) - Math.round(liabilities * 100)) / 100,
    revenue,
    costOfSales,
    expenses,
    netIncome: (Math.round(revenue * 100) - Math.round(costOfSales * 100) - Math.round(expenses * 100)) / 100,
  };
}

/**
 * Accounts a chooser offers: the active ones, plus an inactive one a line already names (so an
 * edited line still shows its account, marked), never an inactive one to pick afresh.
 */
export function choosableAccounts(accounts: readonly LedgerAccount[], chosen: string): LedgerAccount[] {
  return accounts.filter((a) => a.is_active !== false || String(a.id) === chosen);
}

export function searchAccounts(accounts: readonly LedgerAccount[], query: string): LedgerAccount[] {
  const needle = query.trim().toLowerCase();
  if (!needle) return [...accounts];
  return accounts.filter((a) =>
    [a.account_name, a.account_code, a.description].some((field) =>
      String(field ?? '')
        .toLowerCase()
        .includes(needle),
    ),
  );
}

export const typeTitle = (type: string | undefined) => (type ? type.charAt(0).toUpperCase() + type.slice(1) : '');

/** "  bank   charges " -> "Bank Charges". */
export function capitaliseName(name: string): string {
  return name
    .trim()
    .split(/\s+/)
    .filter(Boolean)
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1).toLowerCase())
    .join(' ');
}

export const sameName = (a: string | undefined, b: string | undefined) =>
  String(a ?? '')
    .trim()
    .toLowerCase() ===
  String(b ?? '')
    .trim()
    .toLowerCase();
