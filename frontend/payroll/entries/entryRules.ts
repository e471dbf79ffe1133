/** Overtime and commission entries as the tabs read them, and their form checks. */
import { toLocalDateString } from '@/core/lib/dates';
import { toAmount } from '@/core/lib/money';
import { asArray, isObject, pick } from '@/core/lib/reply';
import { flag } from '../setup/payItemRules';

/** The current month, first to last day. */
export function currentMonth(today = new Date()): { from: string; to: string } {
  return {
    from: toLocalDateString(new Date(today.getFullYear(), today.getMonth(), 1)),
    to: toLocalDateString(new Date(today.getFullYear(), today.getMonth() + 1, 0)),
  };
}

function rows(reply: unknown): Record<string, unknown>[] {
  const holder = pick<unknown>(reply, 'data') ?? reply;
  const list = Array.isArray(holder) ? holder : asArray(pick(holder, 'items', 'list'));
  return list.filter(isObject);
}

export interface OvertimeEntry {
  id: number;
  date: string;
  hours: number;
  rate_mode: 'fixed' | 'multiplier';
  rate_value: number;
  description: string;
  approved: boolean;
  paid: boolean;
}

export function readOvertime(reply: unknown): OvertimeEntry[] {
  return rows(reply).map((r) => ({
    id: Number(r.id),
    date: String(r.date ?? r.entry_date ?? '').slice(0, 10),
    hours: toAmount(r.hours),
    rate_mode: r.rate_mode === 'fixed' ? 'fixed' : 'multiplier',
    rate_value: toAmount(r.rate_value),
    description: String(r.description ?? ''),
    approved: flag(r.approved, false),
    paid: flag(r.paid, false),
  }));
}

export interface CommissionEntry {
  id: number;
  date: string;
  amount: number;
  description: string;
  status: 'approved' | 'pending';
  paid: boolean;
}

export function readCommissions(reply: unknown): CommissionEntry[] {
  return rows(reply).map((r) => ({
    id: Number(r.id),
    date: String(r.date ?? r.entry_date ?? '').slice(0, 10),
    amount: toAmount(r.amount),
    description: String(r.description ?? ''),
    status: r.status === 'approved' || r.approved === true || r.approved === 1 ? 'approved' : 'pending',
    paid: flag(r.paid, false),
  }));
}

export interface CommissionFigures {
  approved: number;
  pending: number;
  count: number;
}

/** The summary's figures, else the rows' own. */
export function commissionFigures(summary: unknown, entries: CommissionEntry[]): CommissionFigures {
  if (summary !== null && summary !== undefined) {
    const holder = pick<unknown>(summary, 'data') ?? pick<unknown>(summary, 'message') ?? summary;
    return {
      approved: toAmount(pick(holder, 'approved_total', 'total_approved', 'approved_amount')),
      pending: toAmount(pick(holder, 'pending_total', 'total_pending', 'pending_amount')),
      count: toAmount(pick(holder, 'count', 'total') ?? asArray(pick(holder, 'items')).length),
    };
  }
  return {
    approved: entries.filter((e) => e.status === 'approved').reduce((sum, e) => sum + e.amount, 0),
    pending: entries.filter((e) => e.status !== 'approved').reduce((sum, e) => sum + e.amount, 0),
    count: entries.length,
  };
}

/** A positive number from a field, else null. */
export function positive(text: string): number | null {
  const n = Number(text);
  return text.trim() !== '' && Number.isFinite(n) && n > 0 ? n : null;
}
