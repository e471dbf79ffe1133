// Forms of the payroll returns and the bodies they send.
import type { EmployeePayrollDetails, PayrollEmployer } from './api';

export interface AddressForm {
  unit: string;
  street_number: string;
  street: string;
  suburb: string;
  city: string;
  postal_code: string;
}

export const EMPTY_ADDRESS: AddressForm = { unit: '', street_number: '', street: '', suburb: '', city: '', postal_code: '' };

export interface EmployerForm {
  trading_name: string;
  paye_reference: string;
  sdl_reference: string;
  uif_reference: string;
  sic_code: string;
  contact_name: string;
  contact_phone: string;
  contact_email: string;
  address: AddressForm;
  version: number;
}

export function employerForm(e: PayrollEmployer): EmployerForm {
  return {
    trading_name: e.trading_name,
    paye_reference: e.paye_reference,
    sdl_reference: e.sdl_reference,
    uif_reference: e.uif_reference,
    sic_code: e.sic_code,
    contact_name: e.contact_name,
    contact_phone: e.contact_phone,
    contact_email: e.contact_email,
    address: { ...e.address },
    version: e.version,
  };
}

/** Every field as typed (trimmed); the version the form was loaded at. */
export function employerBody(form: EmployerForm): Record<string, unknown> {
  const trim = (v: string) => v.trim();
  return {
    trading_name: trim(form.trading_name),
    paye_reference: trim(form.paye_reference),
    sdl_reference: trim(form.sdl_reference).toUpperCase(),
    uif_reference: trim(form.uif_reference).toUpperCase(),
    sic_code: trim(form.sic_code),
    contact_name: trim(form.contact_name),
    contact_phone: trim(form.contact_phone),
    contact_email: trim(form.contact_email),
    address: Object.fromEntries(Object.entries(form.address).map(([k, v]) => [k, trim(v)])),
    version: form.version,
  };
}

/** The SDL reference a PAYE reference implies: "L" and its last nine digits. */
export function sdlFromPaye(paye: string): string {
  const p = paye.trim();
  return /^7\d{9}$/.test(p) ? `L${p.slice(1)}` : '';
}

export interface DetailsForm {
  tax_number: string;
  address: AddressForm;
  payment_method: 'eft' | 'cash';
  account_holder: string;
  bank_name: string;
  branch_code: string;
  account_number: string;
  account_type: string;
  employment_status: string;
  version: number;
}

export function detailsForm(d: EmployeePayrollDetails, taxNumber: string): DetailsForm {
  return {
    tax_number: taxNumber,
    address: { ...d.address },
    payment_method: d.payment_method,
    account_holder: d.account_holder,
    bank_name: d.bank_name,
    branch_code: d.branch_code,
    account_number: d.account_number,
    account_type: d.account_type,
    employment_status: d.employment_status,
    version: d.version,
  };
}

/** Bank fields are sent only for an employee paid by EFT: cash needs none. */
export function detailsBody(form: DetailsForm): Record<string, unknown> {
  const body: Record<string, unknown> = {
    address: Object.fromEntries(Object.entries(form.address).map(([k, v]) => [k, v.trim()])),
    payment_method: form.payment_method,
    employment_status: form.employment_status,
    version: form.version,
  };
  if (form.payment_method === 'eft') {
    body.account_holder = form.account_holder.trim();
    body.bank_name = form.bank_name.trim();
    body.branch_code = form.branch_code.replace(/\s/g, '');
    body.account_number = form.account_number.replace(/\s/g, '');
    body.account_type = form.account_type;
  }
  return body;
}

export const EMPLOYMENT_STATUSES: [string, string][] = [
  ['01', 'Active'],
  ['09', 'Maternity or adoption leave'],
  ['10', 'Illness leave'],
  ['17', 'Reduced working time'],
  ['19', 'Parental leave'],
];

export const ACCOUNT_TYPES: [string, string][] = [
  ['current', 'Current (cheque)'],
  ['savings', 'Savings'],
  ['transmission', 'Transmission'],
];

/** The year of assessment a date falls in: March 2026 to February 2027 is 2027. */
export function assessmentYear(isoDate: string): number {
  const year = Number(isoDate.slice(0, 4));
  const month = Number(isoDate.slice(5, 7));
  return month >= 3 ? year + 1 : year;
}

/** The month before the one of `isoDate`, as "YYYY-MM". */
export function previousMonth(isoDate: string): string {
  let year = Number(isoDate.slice(0, 4));
  let month = Number(isoDate.slice(5, 7)) - 1;
  if (month === 0) {
    month = 12;
    year -= 1;
  }
  return `${year}-${String(month).padStart(2, '0')}`;
}
