/** Leave types, balances and requests as the views read them, and the request form's rules. */
import { ApiError } from '@/core/api';
import { toAmount } from '@/core/lib/money';
import { isObject } from '@/core/lib/reply';
import type { LeaveRequestRecord, LeaveSummary, LeaveTypeRecord } from './api';
import { workingDays } from './leaveDays';

export type LeaveType = LeaveTypeRecord;

/** How a type's days are earned; the first three follow the statutory cycles from the start date. */
export const ACCRUAL_RULES: ReadonlyArray<readonly [string, string]> = [
  ['annual', 'Annual leave: 15 days a cycle (five-day week)'],
  ['sick', 'Sick leave: 30 days per 36 months'],
  ['family', 'Family responsibility: 3 days a year'],
  ['yearly', 'Days per year of this type'],
];

export function ruleLabel(rule: string): string {
  return ACCRUAL_RULES.find(([value]) => value === rule)?.[1].split(':')[0] ?? rule;
}

export interface LeaveBalance {
  leave_type_id: number;
  name: string;
  code: string;
  allocated: number;
  used: number;
  pending: number;
  carried_forward: number;
  available: number;
}

/** Balances as figures (the service sends days as decimal text). */
export function readSummary(summary: LeaveSummary): { balances: LeaveBalance[]; overall: LeaveSummary['summary'] } {
  const balances = summary.balances.map((b) => ({
    leave_type_id: b.leave_type_id,
    name: b.name,
    code: b.code,
    allocated: toAmount(b.allocated),
    used: toAmount(b.used),
    pending: toAmount(b.pending),
    carried_forward: toAmount(b.carried_forward),
    available: toAmount(b.available),
  }));
  return { balances, overall: summary.summary };
}

export interface LeaveRequest {
  id: number;
  start: string;
  end: string;
  unit: string;
  total: number;
  status: 'pending' | 'approved' | 'rejected' | 'cancelled';
  typeName: string;
  code: string;
}

export function readRequests(records: LeaveRequestRecord[]): LeaveRequest[] {
  return records.map((r) => ({
    id: r.id,
    start: r.start_date,
    end: r.end_date,
    unit: r.unit,
    total: r.unit === 'day' ? (r.total_days ?? 0) : r.total_amount,
    status: r.status === 'approved' || r.status === 'rejected' || r.status === 'cancelled' ? r.status : 'pending',
    typeName: r.name,
    code: r.code,
  }));
}

export interface RequestForm {
  start: string;
  end: string;
  unit: 'day' | 'hour';
  total: string;
  typeId: string;
}

/** The request body, or the form's error. Day requests carry the working-day count. */
export function requestBody(form: RequestForm): { error: string } | { body: Record<string, unknown> } {
  if (!form.typeId || !form.start || !form.end) return { error: 'Leave type, start date and end date are required.' };
  if (form.end < form.start) return { error: 'The end date cannot be before the start date.' };
  const body: Record<string, unknown> = {
    start_date: form.start,
    end_date: form.end,
    unit: form.unit,
    leave_type_id: Number(form.typeId),
  };
  if (form.unit === 'hour') {
    const hours = Number(form.total);
    if (form.total.trim() === '' || !Number.isFinite(hours) || hours <= 0)
      return { error: 'Enter the number of hours, above zero.' };
    body.total_amount = hours;
    return { body };
  }
  const days = workingDays(form.start, form.end);
  if (days === 0) return { error: 'These dates hold no working days.' };
  body.total_days = days;
  return { body };
}

export function typeLabel(name: string, code: string): string {
  return code ? `${name} (${code})` : name;
}

/**
 * The service's question when an approval takes more days than the balance holds: its message
 * ("… only 0.62 are available by its first day. Approve it anyway?"), else null for any other failure.
 */
export function beyondBalanceQuestion(error: unknown): string | null {
  if (!(error instanceof ApiError) || error.status !== 409) return null;
  try {
    const reply: unknown = JSON.parse(error.body);
    if (isObject(reply) && isObject(reply.errors) && isObject(reply.errors.beyond_balance))
      return typeof reply.message === 'string' ? reply.message : 'Approve beyond the balance?';
  } catch {
    return null;
  }
  return null;
}
