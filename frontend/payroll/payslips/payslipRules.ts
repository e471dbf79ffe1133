// What the payslip views decide: reading replies, filtering, file names, sending in sequence,
// resolving a payslip address and the one set of figures every payslip view and the printed
// document shows (the service's own totals and line amounts).
import { isObject, type Json } from '@/core/lib/reply';

export type Payslip = Json;

export interface Pagination {
  current_page?: number;
  total_pages?: number;
  total?: number;
}

/** The reply's `message` when it is an object, else `data` when it is one, else the reply. */
function container(reply: unknown): Json {
  if (!isObject(reply)) return {};
  if (isObject(reply.message)) return reply.message;
  if (isObject(reply.data)) return reply.data;
  return reply;
}

/** The rows of a payslip list reply, under whichever key it uses. */
export function readPayslipRows(reply: unknown): Payslip[] {
  const c = container(reply);
  for (const key of ['items', 'payslips', 'drafts']) if (Array.isArray(c[key])) return c[key] as Payslip[];
  if (Array.isArray(reply)) return reply as Payslip[];
  return [];
}

export function readPagination(reply: unknown): Pagination | undefined {
  const c = container(reply);
  if (isObject(c.pagination)) return c.pagination as Pagination;
  if (isObject(c.meta) && isObject(c.meta.pagination)) return c.meta.pagination as Pagination;
  return undefined;
}

/** One payslip: the reply's `data`, else `message`, else the reply; within it `payslip`, else itself. */
export function readPayslip(reply: unknown): Payslip | null {
  if (!isObject(reply)) return null;
  const holder = isObject(reply.data) ? reply.data : isObject(reply.message) ? reply.message : reply;
  const p = isObject(holder.payslip) ? holder.payslip : holder;
  return p.id !== undefined ? p : null;
}

const text = (v: unknown): string => (v === undefined || v === null ? '' : String(v));

export function employeeName(p: Payslip): string {
  return text(p.employee_name) || [text(p.first_name), text(p.last_name)].filter(Boolean).join(' ');
}
export const runOf = (p: Payslip): string => text(p.run_number) || text(p.payroll_run_id);
export const netOf = (p: Payslip): unknown => p.net_salary ?? p.total_net;
export const dateOf = (p: Payslip): string => text(p.payment_date) || text(p.pay_date);
export const employeeKeyOf = (p: Payslip): string => text(p.employee_id) || text(p.employee_number);

/** Keeps the rows whose name, run, date or net amount contains the filter text (any case). */
export function filterPayslips(rows: Payslip[], filter: string): Payslip[] {
  const needle = filter.trim().toLowerCase();
  if (!needle) return rows;
  return rows.filter((p) => [employeeName(p), runOf(p), dateOf(p), text(netOf(p))].some((v) => v.toLowerCase().includes(needle)));
}

export function pdfFileName(p: Payslip, fallbackKey: string): string {
  return `payslip-${employeeKeyOf(p) || fallbackKey}-${runOf(p) || 'run'}.pdf`;
}

/** Sent only when the service says so. */
export const wasSent = (reply: unknown): boolean => isObject(reply) && reply.success === true;

/**
 * Sends every row once, one after another in the order given; a refusal or failure is counted
 * and the rest still go.
 */
export async function sendInSequence(
  rows: Payslip[],
  send: (p: Payslip) => Promise<unknown>,
): Promise<{ queued: number; failed: number }> {
  let queued = 0;
  let failed = 0;
  for (const row of rows) {
    try {
      if (wasSent(await send(row))) queued += 1;
      else failed += 1;
    } catch {
      failed += 1;
    }
  }
  return { queued, failed };
}

/**
 * The payslip a "/payroll/payslip/:employeeId/:runId" address names, among that employee's
 * own payslips only: by run number, payslip number or payslip id.
 */
export function findEmployeePayslip(rows: Payslip[], runId: string): Payslip | null {
  return (
    rows.find((p) => text(p.run_number ?? p.run) === runId) ??
    rows.find((p) => text(p.payslip_number) === runId) ??
    rows.find((p) => text(p.id) === runId) ??
    null
  );
}

/** A decimal from a number or numeric text; undefined otherwise. */
export function readNumber(v: unknown): number | undefined {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  return Number.isFinite(n) ? n : undefined;
}

const round2 = (n: number) => Math.round(n * 100) / 100;

export interface Line {
  name: string;
  type: 'percent' | 'fixed';
  basis: string;
  value: number;
  /** "10%" for a percentage, else the money value (formatted by the view). */
  percent: boolean;
  amount: number;
}

export interface Figures {
  /** The medical scheme fees tax credit that reduced PAYE. */
  credit: number;
  basic: number;
  gross: number;
  totalDeductions: number;
  net: number;
  earnings: { label: string; amount: number }[];
  deductions: Line[];
  allowances: Line[];
  contributions: Line[];
  contributionsTotal: number;
  commissions: Json[];
  overtime: Json[];
}

function lineOf(raw: unknown, fallbackName: string, base: (basis: string) => number): Line {
  const l = isObject(raw) ? raw : {};
  const percent = text(l.type).toLowerCase() === 'percent';
  const basis = text(l.basis) || 'basic';
  const value = readNumber(l.value) ?? readNumber(l.amount) ?? 0;
  const stated = readNumber(l.amount ?? l.calculated_amount ?? l.total);
  const amount = stated ?? (percent ? round2((value * base(basis)) / 100) : value);
  return {
    name: text(l.name ?? l.title ?? l.code) || fallbackName,
    type: percent ? 'percent' : 'fixed',
    basis,
    value,
    percent,
    amount,
  };
}

const list = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);
const sum = (xs: number[]) => round2(xs.reduce((a, b) => a + b, 0));

/**
 * The figures of a payslip as the service computed them: its totals and each line's amount.
 * Only a reply that lacks them falls back to adding up (amounts of percentage lines from their
 * basis), so every view shows the same net pay.
 */
export function payslipFigures(p: Payslip): Figures {
  const totals = isObject(p.totals) ? p.totals : {};
  const basic = readNumber(p.basic_salary) ?? 0;
  const overtimeAmount = readNumber(p.overtime_amount) ?? 0;
  const commissions = list(p.commissions).filter(isObject);
  const commissionTotal = sum(commissions.map((c) => readNumber(c.amount) ?? 0));
  const allowancesFirst = list(p.allowances).map((a) => lineOf(a, 'Allowance', () => basic));
  const allowanceTotal = readNumber(p.total_allowances) ?? sum(allowancesFirst.map((a) => a.amount));
  const gross =
    readNumber(totals.gross) ?? readNumber(p.gross_salary) ?? round2(basic + allowanceTotal + overtimeAmount + commissionTotal);
  const base = (basis: string) => (basis === 'gross' ? gross : basic);
  const rawDeductions = [p.deductions, p.deduction_items, p.taxes].map(list).find((l) => l.length > 0) ?? [];
  const deductions = rawDeductions.map((d) => lineOf(d, 'Deduction', base));
  const totalDeductions = readNumber(totals.deductions) ?? readNumber(p.total_deductions) ?? sum(deductions.map((d) => d.amount));
  const net = readNumber(totals.net) ?? readNumber(p.net_salary) ?? round2(gross - totalDeductions);
  const ec = p.employer_contributions;
  const ecLines = Array.isArray(ec) ? ec : isObject(ec) ? list(ec.lines ?? ec.items ?? ec.data) : [];
  const contributions = ecLines.map((c) => lineOf(c, 'Contribution', base));
  const contributionsTotal =
    (isObject(ec) ? (readNumber(ec.total) ?? readNumber(ec.sum)) : undefined) ?? sum(contributions.map((c) => c.amount));
  const rows = list(p.lines).filter(isObject);
  let earnings = [{ label: 'Basic Salary', amount: basic }];
  for (const a of allowancesFirst) earnings.push({ label: a.name, amount: a.amount });
  if (overtimeAmount !== 0) earnings.push({ label: 'Overtime', amount: overtimeAmount });
  for (const c of commissions)
    earnings.push({
      label: text(c.description) ? `Commission: ${text(c.description)}` : 'Commission',
      amount: readNumber(c.amount) ?? 0,
    });
  let rowDeductions = deductions;
  let rowContributions = contributions;
  let credit = readNumber(p.medical_tax_credit) ?? 0;
  if (rows.length > 0) {
    // The payslip's own lines, as issued: hours and rate where pay is by the hour or overtime.
    const asLine = (l: Json): Line => ({
      name: rowLabel(l),
      type: 'fixed',
      basis: '',
      value: readNumber(l.amount) ?? 0,
      percent: false,
      amount: readNumber(l.amount) ?? 0,
    });
    earnings = rows.filter((l) => l.type === 'earning').map((l) => ({ label: rowLabel(l), amount: readNumber(l.amount) ?? 0 }));
    rowDeductions = rows.filter((l) => l.type === 'deduction').map(asLine);
    rowContributions = rows.filter((l) => l.type === 'employer').map(asLine);
    credit = sum(rows.filter((l) => l.type === 'credit').map((l) => readNumber(l.amount) ?? 0));
  }
  return {
    credit,
    basic,
    gross,
    totalDeductions,
    net,
    earnings,
    deductions: rowDeductions,
    allowances: rows.length > 0 ? [] : allowancesFirst,
    contributions: rowContributions,
    contributionsTotal,
    commissions,
    overtime: list(p.overtime).filter(isObject),
  };
}

/** "Overtime 2026-12-10 (15.00 h at 153.85 an hour) – x1.50": a line's label with its hours and rate. */
export function rowLabel(l: Json): string {
  const hours = readNumber(l.hours);
  const rate = readNumber(l.rate);
  let label = text(l.label);
  if (hours !== undefined && rate !== undefined) label += ` (${hours.toFixed(2)} h at ${rate.toFixed(2)} an hour)`;
  else if (hours !== undefined) label += ` (${hours.toFixed(2)} h)`;
  if (text(l.detail)) label += ` – ${text(l.detail)}`;
  return label;
}

/** The employee's facts a payslip shows, from the payslip as issued, else the employee record. */
export function employeeFacts(p: Payslip, employee: Json | null): [string, string][] {
  const e = employee ?? {};
  const pick = (...values: unknown[]) => values.map(text).find(Boolean) ?? '';
  const facts: [string, string][] = [
    ['Employee no.', pick(p.employee_number, p.employee_id, e.employee_id)],
    ['Occupation', pick(p.occupation, e.position)],
    ['Department', pick(p.department, e.department)],
    ['ID number', pick(p.id_number, e.id_number)],
    ['Tax number', pick(p.tax_number, e.tax_number)],
  ];
  return facts.filter(([, v]) => v !== '');
}

/** The employer's address on one line. */
export function employerAddress(employer: Json): string {
  return [
    'address_line1',
    'address_line2',
    'address_street',
    'city',
    'address_city',
    'address_province',
    'address_postal_code',
    'address_country',
    'country',
  ]
    .map((k) => text(employer[k]))
    .filter(Boolean)
    .join(', ');
}

/** Where a payslip stands, in words: "Reversal: <reason>", "Sent" or "Issued". */
export function payslipStatus(p: Payslip): string {
  if (p.run_type === 'reversal') return `Reversal${text(p.reason) ? `: ${text(p.reason)}` : ''}`;
  return p.sent_at ? 'Sent' : 'Issued';
}

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

/** "05 Mar 2025" from "2025-03-05"; other text as it stands. */
export function shortDate(value: unknown): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(text(value));
  if (!m) return text(value);
  return `${m[3]} ${MONTHS[Number(m[2]) - 1] ?? m[2]} ${m[1]}`;
}

/** "01–31 Mar 2025" within one month, else the two dates joined by " — ", else the one date. */
export function formatPeriod(start: unknown, end: unknown): string {
  const s = text(start);
  const e = text(end);
  if (s && e) {
    if (s.slice(0, 7) === e.slice(0, 7) && /^\d{4}-\d{2}-\d{2}/.test(s) && /^\d{4}-\d{2}-\d{2}/.test(e))
      return `${s.slice(8, 10)}–${e.slice(8, 10)} ${MONTHS[Number(s.slice(5, 7)) - 1]} ${s.slice(0, 4)}`;
    return `${shortDate(s)} — ${shortDate(e)}`;
  }
  return shortDate(s || e);
}
