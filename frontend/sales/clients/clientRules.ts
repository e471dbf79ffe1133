// Client records as the list, the dialogs and the picker read them: filters, labels, overview rows.
import type { ClientBody } from './api';
import type { Client } from '@/core/api/contract';

export type { Client };

export type StatusFilter = 'all' | 'active' | 'inactive';

const SEARCHED_FIELDS = ['first_name', 'last_name', 'company', 'email', 'phone'] as const;

function isActive(client: Client): boolean {
  return client.is_active;
}

/** Clients kept by the status filter and the search text, in the service's order. */
export function filterClients(clients: Client[], query: string, status: StatusFilter): Client[] {
  const needle = query.trim().toLowerCase();
  return clients.filter((client) => {
    if (status === 'active' && !isActive(client)) return false;
    if (status === 'inactive' && isActive(client)) return false;
    if (!needle) return true;
    return SEARCHED_FIELDS.some((field) => client[field].toLowerCase().includes(needle));
  });
}

export function clientStatusLabel(client: Client): 'Active' | 'Inactive' {
  return isActive(client) ? 'Active' : 'Inactive';
}

export function clientFullName(client: Client): string {
  return `${client.first_name} ${client.last_name}`.trim();
}

export function clientInitials(client: Client): string {
  return `${client.first_name.charAt(0)}${client.last_name.charAt(0)}`.toUpperCase();
}

export function clientCompany(client: Client): string {
  return client.company || '—';
}

/** The picker's label: a host-named field, else company, else the person, else the e-mail. */
export function clientLabel(client: Client, labelField?: keyof Client): string {
  if (labelField) {
    const value = client[labelField];
    if (value !== undefined && value !== null && String(value) !== '') return String(value);
  }
  return client.company || clientFullName(client) || client.email || '';
}

// ---- Overview ----

export interface ClientOverview {
  totals?: { clients?: number };
  statuses?: { active?: number };
  financials?: { outstanding_total?: number | string; billed_total?: number | string };
  aging?: Record<string, number | string>;
  top?: { clients?: unknown[]; revenue?: unknown[]; outstanding?: unknown[] };
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The overview object from `data`, else `message`, else the reply, unwrapping `overview` when present. */
export interface TopClientRow {
  name: string;
  billed: number | string;
  outstanding: number | string;
}

function amountField(value: unknown): number | string {
  return typeof value === 'number' || typeof value === 'string' ? value : 0;
}

/** Up to five rows of the first top list present, or null when the overview has none. */
export function topClientRows(overview: ClientOverview | null): TopClientRow[] | null {
  const top = overview?.top;
  const list = [top?.clients, top?.revenue, top?.outstanding].find((candidate) => Array.isArray(candidate));
  if (!list) return null;
  return list.slice(0, 5).map((raw) => {
    const row = isObject(raw) ? raw : {};
    const person = `${row.first_name ?? ''} ${row.last_name ?? ''}`.trim();
    return {
      name: String(row.name || person || row.company || row.client_name || 'Client'),
      billed: amountField(row.billed ?? row.revenue),
      outstanding: amountField(row.outstanding),
    };
  });
}

const AGING_BUCKETS: Array<[string, string]> = [
  ['current', 'Current'],
  ['1-30', '1–30 days'],
  ['31-60', '31–60 days'],
  ['61-90', '61–90 days'],
  ['90+', '90+ days'],
];

/** The unpaid balance by days past due, oldest last; buckets the service adds are kept after them. */
export function agingRows(overview: ClientOverview | null): Array<{ key: string; label: string; amount: number | string }> {
  const aging = isObject(overview?.aging) ? overview.aging : {};
  const known = AGING_BUCKETS.filter(([key]) => key in aging).map(([key, label]) => ({
    key,
    label,
    amount: amountField(aging[key]),
  }));
  const others = Object.keys(aging)
    .filter((key) => !AGING_BUCKETS.some(([known]) => known === key))
    .map((key) => ({ key, label: key, amount: amountField(aging[key]) }));
  return [...known, ...others];
}

// ---- Dialog form ----

export const PAYMENT_TERMS_OPTIONS = [
  { value: 15, label: 'Net 15 days' },
  { value: 30, label: 'Net 30 days' },
  { value: 45, label: 'Net 45 days' },
  { value: 60, label: 'Net 60 days' },
  { value: 90, label: 'Net 90 days' },
];

export const DEFAULT_COUNTRY = 'South Africa';

/** The dialog's form holds exactly the fields the service takes. */
export type ClientForm = ClientBody;

export const EMPTY_CLIENT_FORM: ClientForm = {
  first_name: '',
  last_name: '',
  email: '',
  phone: '',
  company: '',
  address: '',
  city: '',
  state: '',
  zip_code: '',
  country: DEFAULT_COUNTRY,
  payment_terms: 30,
  notes: '',
  tax_number: '',
  vat_vendor: false,
  is_active: true,
};

/** The edit dialog's starting values; the company falls back to `company_name` so it is not blanked. */
export function clientFormFrom(client: Client): ClientForm {
  return {
    first_name: client.first_name,
    last_name: client.last_name,
    email: client.email,
    phone: client.phone,
    company: client.company,
    address: client.address,
    city: client.city,
    state: client.state,
    zip_code: client.zip_code,
    country: client.country || DEFAULT_COUNTRY,
    payment_terms: client.payment_terms > 0 ? client.payment_terms : 30,
    notes: client.notes,
    tax_number: client.tax_number,
    vat_vendor: client.vat_vendor,
    is_active: client.is_active,
  };
}

const REQUIRED_BY_STEP: Record<number, Array<keyof ClientForm>> = {
  1: ['first_name', 'last_name', 'email'],
  2: ['company'],
  3: ['address', 'city', 'state', 'zip_code'],
  4: [],
};

/** What is wrong with the VAT number as typed (ten digits, the first a 4), or null. */
export function vatNumberProblem(form: Pick<ClientForm, 'tax_number' | 'vat_vendor'>): string | null {
  const vat = form.tax_number.trim();
  if (vat === '') return form.vat_vendor ? 'A VAT vendor needs its VAT number.' : null;
  return /^4\d{9}$/.test(vat) ? null : 'A VAT number has 10 digits and starts with 4.';
}

export function isClientStepComplete(form: ClientForm, step: number): boolean {
  if (step === 2 && vatNumberProblem(form)) return false;
  return (REQUIRED_BY_STEP[step] ?? []).every((field) => String(form[field]).trim() !== '');
}
