/** Pay item types (deductions, allowances, employer contributions) and their assignments. */
import { formatMoney, toAmount } from '@/core/lib/money';
import { asArray, isObject, pick } from '@/core/lib/reply';

export interface PayItemType {
  id: number;
  name: string;
  description?: string;
  type: 'fixed' | 'percent';
  value: number;
  basis: string;
  /** What the item is for tax (pension_fund, bonus, …); it decides the tax treatment. */
  tax_kind: string;
  is_active: boolean;
  updated_at?: string;
  /** Raised by every save; an update names the one it was based on. */
  version?: number;
}

/** `is_active` as a boolean, or a number that is not 0; `missing` when absent. */
export function flag(value: unknown, missing: boolean): boolean {
  if (value === undefined || value === null) return missing;
  if (typeof value === 'number') return value !== 0;
  if (typeof value === 'string') return value !== '0' && value !== 'false' && value !== '';
  return Boolean(value);
}

/** A type as the views read it; unknown types and bases fall back to "fixed" and "basic". */
export function readType(raw: unknown, activeWhenMissing: boolean, bases: readonly string[] = ['basic', 'gross']): PayItemType {
  const r = isObject(raw) ? raw : {};
  return {
    id: Number(r.id),
    name: String(r.name ?? ''),
    description: typeof r.description === 'string' ? r.description : '',
    type: r.type === 'percent' ? 'percent' : 'fixed',
    value: toAmount(r.value),
    basis: bases.includes(String(r.basis)) ? String(r.basis) : 'basic',
    tax_kind: typeof r.tax_kind === 'string' ? r.tax_kind : '',
    is_active: flag(r.is_active, activeWhenMissing),
    updated_at: typeof r.updated_at === 'string' ? r.updated_at : undefined,
    version: typeof r.version === 'number' ? r.version : undefined,
  };
}

/** The type list of a reply: `data` else the reply; its items, types or `<kind>_types`, else itself. */
export function readTypes(reply: unknown, kindKey: string, activeWhenMissing = false, bases?: readonly string[]): PayItemType[] {
  const holder = pick<unknown>(reply, 'data') ?? reply;
  const list = Array.isArray(holder) ? holder : asArray(pick(holder, 'items', 'types', kindKey));
  return list.map((raw) => readType(raw, activeWhenMissing, bases));
}

/** "5%" for a percentage, money or a plain number for an amount. */
export function valueText(type: string, value: unknown, money: 'plain' | 'money' = 'money', currency = 'ZAR'): string {
  if (type === 'percent') return `${toAmount(value)}%`;
  return money === 'plain' ? String(toAmount(value)) : formatMoney(value, currency);
}

export interface TypeForm {
  name: string;
  type: 'fixed' | 'percent';
  value: string;
  basis: string;
  tax_kind: string;
  is_active: boolean;
  description: string;
}

export const EMPTY_TYPE_FORM: TypeForm = {
  name: '',
  type: 'fixed',
  value: '',
  basis: 'basic',
  tax_kind: '',
  is_active: true,
  description: '',
};

/** The tax kinds a deduction or an allowance may be; the service keeps the same lists. */
export const TAX_KINDS: Record<'deductions' | 'allowances', [string, string][]> = {
  deductions: [
    ['pension_fund', 'Pension fund (tax relief)'],
    ['provident_fund', 'Provident fund (tax relief)'],
    ['retirement_annuity', 'Retirement annuity (tax relief)'],
    ['medical_aid', 'Medical aid'],
    ['union_fee', 'Union fee'],
    ['loan_repayment', 'Loan repayment'],
    ['garnishee', 'Garnishee order'],
    ['other', 'Other'],
  ],
  allowances: [
    ['bonus', 'Bonus / annual payment'],
    ['travel_allowance', 'Travel allowance (80 % taxed)'],
    ['other_allowance', 'Other allowance'],
    ['fringe_benefit', 'Fringe benefit (taxed, not paid in cash)'],
    ['reimbursement', 'Reimbursement (not taxed)'],
  ],
};

/** The checks of the type dialogs, in order; the body when they pass. */
export function typeBody(form: TypeForm): { error: string } | { body: Record<string, unknown> } {
  if (!form.name.trim()) return { error: 'Name is required' };
  const value = form.value.trim() === '' ? 0 : Number(form.value);
  if (form.type === 'fixed' && !Number.isFinite(value)) return { error: 'Value must be a number' };
  if (form.type === 'fixed' && value < 0) return { error: 'Value cannot be negative' };
  if (form.type === 'percent' && (form.value.trim() === '' || !Number.isFinite(value) || value < 0 || value > 100))
    return { error: 'Percent must be between 0 and 100' };
  const body: Record<string, unknown> = {
    name: form.name.trim(),
    type: form.type,
    value,
    basis: form.basis,
    is_active: form.is_active,
  };
  if (form.tax_kind) body.tax_kind = form.tax_kind;
  return { body };
}

export interface Assignment {
  type_id: number;
  name: string;
  type: string;
  basis: string;
  value: number;
  override_type: string | null;
  override_value: number | null;
  eff_type: string;
  eff_value: number;
  amount: unknown;
  is_active: boolean;
  updated_at?: string;
}

/** The assignment rows of a reply (`data` else the reply; items, list, or the named key). */
export function readAssignments(reply: unknown, idKey: string, listKey: string): Assignment[] {
  const holder = pick<unknown>(reply, 'data') ?? pick<unknown>(reply, 'message') ?? reply;
  const list = Array.isArray(holder) ? holder : asArray(pick(holder, 'items', 'list', listKey));
  return list.filter(isObject).map((r) => ({
    type_id: Number(r[idKey] ?? r.type_id ?? r.id),
    name: String(r.name ?? r.type_name ?? ''),
    type: r.type === 'percent' ? 'percent' : 'fixed',
    basis: String(r.basis ?? 'basic'),
    value: toAmount(r.value),
    override_type: typeof r.override_type === 'string' ? r.override_type : null,
    override_value: r.override_value === null || r.override_value === undefined ? null : toAmount(r.override_value),
    eff_type: String(r.eff_type ?? r.type ?? 'fixed'),
    eff_value: toAmount(r.eff_value ?? r.value),
    amount: r.amount,
    is_active: flag(r.is_active, true),
    updated_at: typeof r.updated_at === 'string' ? r.updated_at : undefined,
  }));
}

/** Money of the employee tabs: "N/A" for a missing or unreadable amount. */
export function tabMoney(value: unknown): string {
  if (value === null || value === undefined || value === '') return 'N/A';
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) ? formatMoney(n) : 'N/A';
}

/** The types still free to assign, filtered by name. */
export function assignable(types: PayItemType[], assigned: Assignment[], search: string, activeOnly = false): PayItemType[] {
  const taken = new Set(assigned.map((a) => a.type_id));
  const needle = search.trim().toLowerCase();
  return types.filter((t) => !taken.has(t.id) && (!activeOnly || t.is_active) && t.name.toLowerCase().includes(needle));
}

/** The allowance set after removing one type: every other allowance with its type and value. */
export function allowancesWithout(assigned: Assignment[], typeId: number): Array<Record<string, unknown>> {
  return assigned
    .filter((a) => a.type_id !== typeId)
    .map((a) => ({
      allowance_type_id: a.type_id,
      type: a.override_type ?? undefined,
      value: a.override_value ?? undefined,
      is_active: a.is_active,
    }));
}

/** A contribution assignment: override type and value only with an override type. */
export function contributionBody(employeeId: number, typeId: number, overrideType: string, overrideValue: string) {
  const body: Record<string, unknown> = { employee_id: employeeId, type_id: typeId };
  if (overrideType === 'fixed' || overrideType === 'percent') {
    body.override_type = overrideType;
    const n = Number(overrideValue);
    if (overrideValue.trim() !== '' && Number.isFinite(n)) body.override_value = n;
  }
  return body;
}

/** Pages of a list: the total over the page size, rounded up, at least 1. */
export function pageCount(total: unknown, limit = 50): number {
  const n = toAmount(total);
  return Math.max(1, Math.ceil(n / (limit > 0 ? limit : 50)));
}

export const CONTRIBUTION_BASES = ['basic', 'gross', 'allowances', 'commissions', 'all'] as const;
