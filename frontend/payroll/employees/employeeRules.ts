/**
 * Employee records as the views read them, and the pure rules of the list, the create page, the
 * edit dialog and the details view.
 */
import { toAmount } from '@/core/lib/money';
import { parseLocalDate } from '@/core/lib/dates';
import type { Employee } from '@/core/api/contract';

export type { Employee };

const present = (value: unknown): value is string | number =>
  value !== undefined && value !== null && String(value).trim() !== '';

/**
 * The key of the per-employee sub-resources (deductions, allowances, overtime, commissions): the
 * employee number, else the key of the route, else the record id. Paths percent-encode it.
 */
export function employeeKey(employee: Employee | null | undefined, routeId?: string): string {
  if (employee && present(employee.employee_id)) return String(employee.employee_id);
  if (present(routeId)) return String(routeId);
  return employee && present(employee.id) ? String(employee.id) : '';
}

/** The key of the payslip and leave panels: the employee number, else the record id. */
export function leaveKey(employee: Employee | null | undefined): string {
  if (employee && present(employee.employee_id)) return String(employee.employee_id);
  return employee && present(employee.id) ? String(employee.id) : '';
}

export const STATUS_LABELS: Record<string, string> = { active: 'Active', on_leave: 'On Leave', inactive: 'Inactive' };

export function statusLabel(status: unknown, empty = ''): string {
  const text = typeof status === 'string' ? status : '';
  if (!text) return empty;
  return STATUS_LABELS[text] ?? text;
}

export const DEPARTMENTS: ReadonlyArray<readonly [string, string]> = [
  ['IT', 'IT'],
  ['Design', 'Design'],
  ['Marketing', 'Marketing'],
  ['Sales', 'Sales'],
  ['Finance', 'Finance'],
  ['HR', 'Human Resources'],
  ['Operations', 'Operations'],
  ['Customer Service', 'Customer Service'],
  ['Other', 'Other'],
];

export const EMPLOYMENT_TYPES: ReadonlyArray<readonly [string, string]> = [
  ['permanent', 'Permanent'],
  ['contract', 'Contract'],
  ['temporary', 'Temporary'],
  ['intern', 'Intern'],
  ['freelance', 'Freelance'],
];

/** Initials of first and last name; the list trims them and shows "UN" for a nameless record. */
export function initials(employee: Pick<Employee, 'first_name' | 'last_name'>, forList = false): string {
  const first = employee.first_name;
  const last = employee.last_name;
  const a = (forList ? first.trim() : first).charAt(0);
  const b = (forList ? last.trim() : last).charAt(0);
  const text = `${a}${b}`.toUpperCase();
  return forList && !text ? 'UN' : text;
}

const AVATAR_COLOURS = ['blue', 'green', 'yellow', 'red', 'purple', 'pink', 'indigo', 'teal'] as const;
export function avatarColour(employee: Employee): (typeof AVATAR_COLOURS)[number] {
  const length = `${employee.first_name ?? ''}${employee.last_name ?? ''}`.length;
  return AVATAR_COLOURS[length % AVATAR_COLOURS.length];
}

export function fullName(employee: Employee): string {
  return `${employee.first_name ?? ''} ${employee.last_name ?? ''}`.trim();
}

export interface ListFigures {
  total: number;
  totalSalaries: number;
  averageSalary: number;
  active: number;
}

/** The four figures over the whole list; an empty list averages 0. */
export function listFigures(rows: Employee[]): ListFigures {
  const totalSalaries = rows.reduce((sum, row) => sum + toAmount(row.salary), 0);
  return {
    total: rows.length,
    totalSalaries,
    averageSalary: rows.length === 0 ? 0 : totalSalaries / rows.length,
    active: rows.filter((row) => row.status === 'active').length,
  };
}

/** The pay an employee is on: an hourly rate for hourly staff, else the monthly salary. */
export function payOf(employee: Pick<Employee, 'salary_type' | 'salary' | 'hourly_rate'>): {
  amount: number;
  basis: 'Monthly' | 'Hourly';
  per: '/month' | '/hour';
} {
  if (employee.salary_type === 'hourly') return { amount: toAmount(employee.hourly_rate), basis: 'Hourly', per: '/hour' };
  return { amount: toAmount(employee.salary), basis: 'Monthly', per: '/month' };
}

export { TERMINATION_CODES } from '@/core/lib/uifStatusCodes';

export interface TerminationForm {
  last_day_worked: string;
  uif_status_code: string;
  reason: string;
  notes: string;
}

export const EMPTY_TERMINATION: TerminationForm = { last_day_worked: '', uif_status_code: '', reason: '', notes: '' };

/** The first missing field of a termination; null when it may be sent. */
export function terminationError(form: TerminationForm): string | null {
  if (!form.last_day_worked) return 'Enter the last day worked.';
  if (!form.uif_status_code) return 'Choose the UIF employment status code.';
  if (!form.reason.trim()) return 'Enter the reason for the termination.';
  return null;
}

/** The list's hire date, null when none was entered. */
export function listHireDate(row: Pick<Employee, 'start_date'>): string | null {
  return present(row.start_date) ? row.start_date : null;
}

export interface CreateForm {
  first_name: string;
  last_name: string;
  email: string;
  phone: string;
  address: string;
  position: string;
  department: string;
  start_date: string;
  salary: string;
  status: string;
  employee_id: string;
  tax_number: string;
  paye_number: string;
  id_number: string;
  id_type: 'sa_id' | 'passport';
  passport_number: string;
  date_of_birth: string;
}

export const EMPTY_CREATE_FORM: CreateForm = {
  first_name: '',
  last_name: '',
  email: '',
  phone: '',
  address: '',
  position: '',
  department: '',
  start_date: '',
  salary: '',
  status: 'active',
  employee_id: '',
  tax_number: '',
  paye_number: '',
  id_number: '',
  id_type: 'sa_id',
  passport_number: '',
  date_of_birth: '',
};

/** The first failed check of the create page, in its order; null when the form may be sent. */
export function createError(form: CreateForm): string | null {
  if (!form.first_name.trim() || !form.last_name.trim()) return 'First and Last name are required';
  if (!form.email.trim()) return 'Email is required';
  if (!form.phone.trim()) return 'Phone is required';
  if (!form.position.trim()) return 'Position is required';
  if (!form.department.trim()) return 'Department is required';
  if (!form.start_date) return 'Start date is required';
  const salary = form.salary.trim() === '' ? 0 : Number(form.salary);
  if (!Number.isFinite(salary) || salary < 0) return 'Salary must be a valid non-negative number';
  if (form.id_type === 'passport' && (!form.passport_number.trim() || !form.date_of_birth))
    return 'Enter the passport number and the date of birth';
  return null;
}

export function createBody(form: CreateForm): Record<string, unknown> {
  const body: Record<string, unknown> = {
    first_name: form.first_name.trim(),
    last_name: form.last_name.trim(),
    email: form.email.trim(),
    phone: form.phone.trim(),
    position: form.position.trim(),
    department: form.department.trim(),
    start_date: form.start_date,
    salary: form.salary.trim() === '' ? 0 : Number(form.salary),
    status: form.status,
    address: form.address,
    tax_number: form.tax_number,
    paye_number: form.paye_number,
    id_type: form.id_type,
  };
  if (form.id_type === 'passport') {
    body.passport_number = form.passport_number.trim();
    body.date_of_birth = form.date_of_birth;
  } else {
    body.id_number = form.id_number.trim();
  }
  if (form.employee_id.trim()) body.employee_id = form.employee_id.trim();
  return body;
}

export interface EditForm {
  first_name: string;
  last_name: string;
  email: string;
  phone: string;
  position: string;
  department: string;
  employment_type: string;
  start_date: string;
  end_date: string;
  salary_type: 'monthly' | 'hourly';
  base_salary: string;
  hourly_rate: string;
  status: string;
  notes: string;
  address: string;
  tax_number: string;
  paye_number: string;
  id_number: string;
  id_type: 'sa_id' | 'passport';
  passport_number: string;
  date_of_birth: string;
  work_days_per_week: string;
}

const text = (value: unknown) => (value === undefined || value === null ? '' : String(value));

/** The edit form of an employee; an hourly employee opens hourly with its rate. */
export function editFormFrom(employee: Employee): EditForm {
  const hourly = employee.salary_type === 'hourly';
  return {
    first_name: text(employee.first_name),
    last_name: text(employee.last_name),
    email: text(employee.email),
    phone: text(employee.phone),
    position: text(employee.position),
    department: text(employee.department),
    employment_type: text(employee.employment_type) || 'permanent',
    start_date: text(employee.start_date).slice(0, 10),
    end_date: parseLocalDate(text(employee.end_date)) ? text(employee.end_date).slice(0, 10) : '',
    salary_type: hourly ? 'hourly' : 'monthly',
    base_salary: hourly ? '' : text(employee.salary),
    hourly_rate: hourly ? text(employee.hourly_rate) : '',
    status: text(employee.status) || 'active',
    notes: text(employee.notes),
    address: text(employee.address),
    tax_number: text(employee.tax_number),
    paye_number: text(employee.paye_number),
    id_number: text(employee.id_number),
    id_type: employee.id_type === 'passport' ? 'passport' : 'sa_id',
    passport_number: text(employee.passport_number),
    date_of_birth: text(employee.date_of_birth),
    work_days_per_week: text(employee.work_days_per_week ?? 5),
  };
}

export const EDIT_STEPS = ['Personal Information', 'Position Information', 'Employment Details', 'Additional Information'];

/** Whether a step's required fields are filled (steps 1 to 4). */
export function stepComplete(step: number, form: EditForm): boolean {
  const filled = (value: string) => value.trim() !== '';
  if (step === 1) return [form.first_name, form.last_name, form.email, form.phone].every(filled);
  if (step === 2) return [form.position, form.department, form.employment_type].every(filled);
  if (step === 3) {
    const amount = form.salary_type === 'hourly' ? form.hourly_rate : form.base_salary;
    const number = Number(amount);
    if (!filled(form.start_date) || !filled(amount) || !Number.isFinite(number) || number < 0) return false;
    if (form.salary_type === 'hourly' && number <= 0) return false;
    return form.status !== 'terminated' || filled(form.end_date);
  }
  return true;
}

/** The update of the edit dialog; the identity document only when it was changed (it is checked again). */
export function updateBody(
  form: EditForm,
  loaded?: Partial<Pick<Employee, 'id_number' | 'id_type' | 'passport_number' | 'date_of_birth'>>,
): Record<string, unknown> {
  const body: Record<string, unknown> = {
    first_name: form.first_name.trim(),
    last_name: form.last_name.trim(),
    email: form.email.trim(),
    phone: form.phone.trim(),
    position: form.position.trim(),
    department: form.department,
    employment_type: form.employment_type,
    start_date: form.start_date,
    salary_type: form.salary_type,
    base_salary: form.salary_type === 'monthly' ? form.base_salary : null,
    hourly_rate: form.salary_type === 'hourly' ? form.hourly_rate : null,
    status: form.status,
    notes: form.notes,
    address: form.address,
    tax_number: form.tax_number,
    paye_number: form.paye_number,
  };
  const identityChanged =
    !loaded ||
    form.id_type !== (loaded.id_type ?? 'sa_id') ||
    form.id_number !== text(loaded.id_number) ||
    form.passport_number !== text(loaded.passport_number) ||
    form.date_of_birth !== text(loaded.date_of_birth);
  if (identityChanged) {
    body.id_type = form.id_type;
    if (form.id_type === 'passport') {
      body.passport_number = form.passport_number.trim();
      body.date_of_birth = form.date_of_birth;
    } else {
      body.id_number = form.id_number.trim();
    }
  }
  if (form.end_date) body.end_date = form.end_date;
  return body;
}

/** "tax_number" -> "Tax Number". */
export function recordLabel(key: string): string {
  return key
    .split('_')
    .map((word) => (word ? word.charAt(0).toUpperCase() + word.slice(1) : word))
    .join(' ');
}

/** Whether a text of the Records tab is shown as a date-time. */
export function looksLikeDateTime(value: string): boolean {
  return /\d{4}-\d{2}-\d{2}/.test(value) || /T\d{2}:\d{2}/.test(value);
}

/** A date-time text, "YYYY-MM-DD HH:MM:SS" included; null when unreadable. */
export function readDateTime(value: unknown): Date | null {
  if (!present(value)) return null;
  let raw = String(value).trim();
  if (/^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}/.test(raw)) raw = raw.replace(' ', 'T');
  if (/^\d{4}-\d{2}-\d{2}$/.test(raw)) return parseLocalDate(raw);
  const date = new Date(raw);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** The employee picker's label: the named field, else the full name, else the number, else the id. */
export function pickerLabel(employee: Employee, labelField: keyof Employee = 'full_name'): string {
  const named = employee[labelField];
  if (present(named)) return String(named);
  const name = fullName(employee);
  if (name) return name;
  if (present(employee.employee_id)) return employee.employee_id;
  return String(employee.id);
}

/** The picker's selected employee: by record id only, so a number equal to another id never matches. */
export function pickerSelected(employees: Employee[], value: string | undefined): Employee | undefined {
  if (!value) return undefined;
  return employees.find((employee) => present(employee.id) && String(employee.id) === value);
}
