/** Leave types, balances and requests as the views read them, and the request form's rules. */
import { ApiError } from '@/core/api';
import { toAmount } from '@/core/lib/money';
import { asArray, isObject, pick } from '@/core/lib/reply';
import { flag } from '../setup/payItemRules';
import { workingDays } from './leaveDays';

export interface LeaveType {
  id: number;
  name: string;
  code: string;
  days_per_year: number | null;
  carry_over_limit: number | null;
  description: string;
  is_active: boolean;
  updated_at?: string;
  accrual_rule: string;
}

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

const numberOrNull = (value: unknown) => (value === null || value === undefined || value === '' ? null : toAmount(value));

export function readLeaveTypes(reply: unknown): { rows: LeaveType[]; total: number } {
  const holder = pick<unknown>(reply, 'data') ?? pick<unknown>(reply, 'message') ?? reply;
  const list = Array.isArray(holder) ? holder : asArray(pick(holder, 'items', 'leave_types', 'list'));
  const rows = list.filter(isObject).map((r) => ({
    id: Number(r.id),
    name: String(r.name ?? ''),
    code: String(r.code ?? ''),
    days_per_year: numberOrNull(r.days_per_year),
    carry_over_limit: numberOrNull(r.carry_over_limit ?? r.carry_forward_limit),
    description: String(r.description ?? ''),
    is_active: flag(r.is_active, true),
    updated_at: typeof r.updated_at === 'string' ? r.updated_at : undefined,
    accrual_rule: typeof r.accrual_rule === 'string' ? r.accrual_rule : 'yearly',
  }));
  const total = Number(pick(reply, 'pagination.total', 'data.pagination.total') ?? rows.length);
  return { rows, total };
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

export function readSummary(reply: unknown): { balances: LeaveBalance[] | null; overall: Record<string, unknown> } {
  const holder = pick<unknown>(reply, 'data') ?? pick<unknown>(reply, 'message') ?? reply;
  const raw = pick<unknown>(holder, 'balances');
  const balances = Array.isArray(raw)
    ? raw.filter(isObject).map((b) => ({
        leave_type_id: Number(b.leave_type_id ?? b.type_id ?? 0),
        name: String(b.name ?? ''),
        code: String(b.code ?? ''),
        allocated: toAmount(b.allocated),
        used: toAmount(b.used),
        pending: toAmount(b.pending),
        carried_forward: toAmount(b.carried_forward),
        available: toAmount(b.available),
      }))
    : null;
  const overall = pick<Record<string, unknown>>(holder, 'summary') ?? (isObject(holder) ? holder : {});
  return { balances, overall };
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

export function readRequests(reply: unknown): LeaveRequest[] {
  const holder = pick<unknown>(reply, 'data') ?? reply;
  const list = Array.isArray(holder) ? holder : asArray(pick(holder, 'items', 'list', 'requests'));
  return list.filter(isObject).map((r) => {
    const status = String(r.status);
    return {
      id: Number(r.id),
      start: String(r.start_date ?? r.start ?? r.date_start ?? '').slice(0, 10),
      end: String(r.end_date ?? r.end ?? r.date_end ?? '').slice(0, 10),
      unit: r.unit === 'hour' ? 'hour' : 'day',
      total: toAmount(r.total_days ?? r.total_amount ?? r.quantity ?? r.amount ?? 0),
      status: status === 'approved' || status === 'rejected' || status === 'cancelled' ? status : 'pending',
      typeName: String(r.name ?? r.type_name ?? ''),
      code: String(r.code ?? ''),
    };
  });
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
