/**
 * Pure rules of the documentation view: who a record is issued to, its shown status, the drafting
 * request, and the bodies the policy, warning and termination dialogs send.
 */
import { parseLocalDate } from '@/core/lib/dates';
import type { DocumentTemplate } from '../api';
import type { PolicyDocument, Termination, Warning } from '../documentationApi';
import { titleFromKey, type PersonFacts } from '../shared/documentText';
import { cleanHtml } from '../shared/sanitize';

export type Employee = Record<string, unknown>;
type Issued = Partial<PolicyDocument | Warning | Termination>;

const text = (value: unknown): string => (typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '');
const firstText = (record: Employee, ...keys: string[]) => {
  for (const key of keys) if (text(record[key]).trim()) return text(record[key]).trim();
  return '';
};

/** `status`, else "acknowledged" once acknowledged, else "draft". */
export function shownStatus(record: Issued): string {
  if (record.status) return record.status;
  return record.acknowledged_at ? 'acknowledged' : 'draft';
}

export const capitalise = (s: string) => s.charAt(0).toUpperCase() + s.slice(1);

/** The list's employee column: the name when there is one, else the record id, else the number. */
export function issuedToLabel(record: Issued): string {
  const name = `${record.first_name ?? ''} ${record.last_name ?? ''}`.trim();
  return name || text(record.employee_id) || text(record.employee_number) || '—';
}

export function employeeName(employee: Employee): string {
  return `${text(employee.first_name)} ${text(employee.last_name)}`.trim();
}

/** The chosen employee, by record id (the employee number may equal another employee's id). */
export function findEmployee(employees: Employee[], id: string): Employee | undefined {
  return id ? employees.find((e) => String(e.id) === id) : undefined;
}

/** The employee's own fields for placeholder filling. */
export function employeeFacts(e: Employee): PersonFacts {
  return {
    first_name: text(e.first_name),
    last_name: text(e.last_name),
    email: text(e.email),
    phone: text(e.phone),
    address: text(e.address),
    id_number: text(e.id_number),
    employee_number: firstText(e, 'employee_number', 'employee_id'),
    position: firstText(e, 'position', 'job_title'),
    department: text(e.department),
    start_date: firstText(e, 'hire_date', 'start_date'),
    salary: text(e.salary),
  };
}

/** The drafting request's `employee`: missing values as empty text. */
export function draftingEmployee(e: Employee): Record<string, string> {
  return {
    first_name: text(e.first_name),
    last_name: text(e.last_name),
    email: text(e.email),
    phone: text(e.phone),
    position: firstText(e, 'position', 'job_title'),
    department: text(e.department),
    employee_id: firstText(e, 'employee_number', 'employee_id', 'id'),
    hire_date: firstText(e, 'hire_date', 'start_date'),
    salary: text(e.salary),
    address: text(e.address),
    city: text(e.city),
    country: text(e.country) || 'South Africa',
  };
}

/** "Warning Letter - Thandi Mokoena". */
export function generatedDocumentTitle(typeKey: string, e: Employee): string {
  return `${titleFromKey(typeKey)} - ${employeeName(e)}`;
}

/** A record id as the service takes it: a number when it reads as one. */
const recordId = (value: string): number | string => (/^\d+$/.test(value.trim()) ? Number(value.trim()) : value.trim());

export interface PolicyForm {
  employeeId: string;
  templateId: string;
  policyType: string;
  title: string;
  body: string;
}

export function policyCreateBody(form: PolicyForm): Record<string, unknown> {
  return {
    employee_id: recordId(form.employeeId),
    template_id: form.templateId ? recordId(form.templateId) : null,
    policy_type: form.policyType.trim(),
    title: form.title.trim(),
    body_html: form.body,
  };
}

/** A chosen template fills the title, body and type only where they are still empty; its body is cleaned first. */
/** The template's title, body and type where the form has none; `fill` fills the body's placeholders. */
export function withTemplate(
  form: PolicyForm,
  id: string,
  template: Pick<DocumentTemplate, 'title' | 'body_html' | 'policy_type'>,
  fill: (html: string) => string = (html) => html,
): PolicyForm {
  return {
    ...form,
    templateId: id,
    title: form.title || (template.title ?? ''),
    body: form.body || fill(cleanHtml(template.body_html)),
    policyType: form.policyType || (template.policy_type ?? ''),
  };
}

export const WARNING_TYPES = [
  ['verbal', 'Verbal'],
  ['written', 'Written'],
  ['final', 'Final'],
] as const;

export interface WarningForm {
  employeeId: string;
  warningType: string;
  title: string;
  description: string;
}

export const emptyWarningForm = (): WarningForm => ({ employeeId: '', warningType: 'written', title: '', description: '' });

export function warningFormOf(w: Warning): WarningForm {
  return {
    employeeId: text(w.employee_id),
    warningType: w.warning_type || 'written',
    title: w.title ?? '',
    description: w.description ?? '',
  };
}

/** What stops a warning from being saved, or null. */
export function warningProblem(form: WarningForm): string | null {
  return form.employeeId && form.title.trim() ? null : 'Employee & Title required';
}

export function warningBody(form: WarningForm): Record<string, unknown> {
  return {
    employee_id: recordId(form.employeeId),
    warning_type: form.warningType || 'written',
    title: form.title.trim(),
    description: form.description,
  };
}

export interface TerminationForm {
  employeeId: string;
  title: string;
  reason: string;
  effectiveDate: string;
  letterBody: string;
  /** Given, the letter also writes the employee's termination record (payroll, UIF). */
  uifStatusCode: string;
}

export const emptyTerminationForm = (): TerminationForm => ({
  uifStatusCode: '',
  employeeId: '',
  title: '',
  reason: '',
  effectiveDate: '',
  letterBody: '',
});

export function terminationFormOf(t: Termination): TerminationForm {
  return {
    employeeId: text(t.employee_id),
    title: t.title ?? '',
    reason: t.reason ?? '',
    effectiveDate: t.effective_date ?? '',
    letterBody: t.letter_body_html ?? '',
    uifStatusCode: '',
  };
}

export function terminationProblem(form: TerminationForm): string | null {
  if (!form.employeeId || !form.title.trim()) return 'Employee & Title required';
  if (!parseLocalDate(form.effectiveDate) || !/^\d{4}-\d{2}-\d{2}$/.test(form.effectiveDate)) return 'Effective date required';
  return null;
}

export function terminationBody(form: TerminationForm): Record<string, unknown> {
  return {
    employee_id: recordId(form.employeeId),
    title: form.title.trim(),
    reason: form.reason,
    effective_date: form.effectiveDate,
    letter_body_html: form.letterBody,
    ...(form.uifStatusCode ? { uif_status_code: form.uifStatusCode } : {}),
  };
}

/** What drafting can write for one employee (key, label). */
export const DOCUMENT_TYPES = [
  ['employment_letter', 'Employment Letter'],
  ['reference_letter', 'Reference Letter'],
  ['contract', 'Employment Contract'],
  ['termination_letter', 'Termination Letter'],
  ['promotion_letter', 'Promotion Letter'],
  ['warning_letter', 'Warning Letter'],
  ['salary_slip', 'Salary Slip'],
  ['certificate', 'Certificate'],
  ['offer_letter', 'Offer Letter'],
  ['resignation_acceptance', 'Resignation Acceptance'],
  ['probation_completion', 'Probation Completion'],
] as const;
