/** Pure rules of the contract views: who a contract is for, the drafting request, the create body. */
import type { Contract } from '../api';
import { titleFromKey, type PersonFacts } from '../shared/documentText';

export type Person = Record<string, unknown>;
export type ContractType = 'employee' | 'client';

const text = (value: unknown): string => (typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '');
const firstText = (record: Person, ...keys: string[]) => {
  for (const key of keys) if (text(record[key]).trim()) return text(record[key]).trim();
  return '';
};

/** The list's name column: first and last name when a first name exists, else the name the contract kept, else the ids. */
/** What the rules read of a contract: any part of it, so a record and a draft both fit. */
type ContractFacts = Partial<Contract>;

export function contractPersonLabel(c: ContractFacts): string {
  if (contractKind(c) === 'client') return text(c.client_name) || text(c.person_name) || text(c.client_id) || '—';
  if (c.first_name) return `${c.first_name} ${c.last_name ?? ''}`.trim();
  return text(c.person_name) || text(c.employee_id) || text(c.employee_number) || '—';
}

/** The tab a contract is listed on: its stored kind, so it stays listed once its person's record is gone. */
export function contractKind(c: ContractFacts): ContractType {
  if (c.contract_type === 'client' || c.contract_type === 'employee') return c.contract_type;
  return c.client_id && !c.employee_id ? 'client' : 'employee';
}

/** Signed, declined or voided: no more links, edits or deletion. */
export function isClosed(c: Contract): boolean {
  return isSigned(c) || c.status === 'declined' || c.status === 'voided';
}

/** The status shown in the list. */
export function contractStatusLabel(c: Contract): string {
  if (c.awaiting_countersignature) return 'awaiting counter-signature';
  return text(c.status) || '—';
}

/** A person chosen in the picker, found by record id (never by employee number). */
export function findPerson(people: Person[], id: string): Person | undefined {
  return people.find((p) => String(p.id) === id);
}

export function personDisplayName(type: ContractType, p: Person): string {
  if (type === 'employee') return `${text(p.first_name)} ${text(p.last_name)}`.trim();
  return firstText(p, 'contact_person', 'contact_name', 'name', 'client_name', 'company', 'first_name');
}

/** The person's own fields for placeholder filling. */
export function personFacts(type: ContractType, p: Person): PersonFacts {
  if (type === 'employee') {
    return {
      first_name: text(p.first_name),
      last_name: text(p.last_name),
      email: text(p.email),
      phone: text(p.phone),
      address: text(p.address),
      id_number: text(p.id_number),
      employee_number: firstText(p, 'employee_number', 'employee_id'),
      position: firstText(p, 'position', 'job_title'),
      department: text(p.department),
      start_date: firstText(p, 'hire_date', 'start_date'),
      salary: text(p.salary),
    };
  }
  return {
    first_name: firstText(p, 'contact_person', 'contact_name', 'first_name'),
    last_name: text(p.last_name),
    email: firstText(p, 'email', 'contact_email'),
    phone: firstText(p, 'phone', 'contact_phone'),
    address: [text(p.address), text(p.city)].filter(Boolean).join(', '),
    position: text(p.contact_position),
  };
}

/** The drafting request's `person`. */
export function draftingPerson(type: ContractType, p: Person): Record<string, string> {
  if (type === 'employee') {
    return {
      first_name: text(p.first_name),
      last_name: text(p.last_name),
      email: text(p.email),
      phone: text(p.phone),
      role: firstText(p, 'position', 'job_title'),
      department: text(p.department),
      employee_id: firstText(p, 'employee_number', 'employee_id', 'id'),
      start_date: firstText(p, 'hire_date', 'start_date'),
      amount: text(p.salary),
      address: text(p.address),
      city: text(p.city),
      country: text(p.country) || 'South Africa',
    };
  }
  return {
    first_name: firstText(p, 'contact_person', 'contact_name'),
    last_name: '',
    email: firstText(p, 'email', 'contact_email'),
    phone: firstText(p, 'phone', 'contact_phone'),
    role: text(p.contact_position),
    company: firstText(p, 'name', 'client_name', 'company'),
    client_id: firstText(p, 'client_number', 'id'),
    address: text(p.address),
    city: text(p.city),
    country: text(p.country) || 'South Africa',
    registration_number: text(p.registration_number),
    vat_number: text(p.vat_number),
  };
}

/** "Promotion Letter - Thandi Mokoena". */
export function generatedTitle(typeKey: string, type: ContractType, p: Person): string {
  return `${titleFromKey(typeKey)} - ${personDisplayName(type, p)}`;
}

/** Ids as numbers when they read as numbers; unset ones as empty text. */
const idValue = (value: string): string | number => (value && /^\d+$/.test(value) ? Number(value) : value);

export function contractCreateBody(form: {
  type: ContractType;
  personId: string;
  templateId: string;
  title: string;
  body: string;
}): Record<string, unknown> {
  return {
    contract_type: form.type,
    employee_id: form.type === 'employee' ? idValue(form.personId) : '',
    client_id: form.type === 'client' ? idValue(form.personId) : '',
    template_id: idValue(form.templateId),
    title: form.title,
    body_html: form.body,
  };
}

export const isSigned = (c: Contract) => String(c.status ?? '').toLowerCase() === 'signed';
/** Signed by the person, also when voided since: the signed copy stays available. */
export const hasSignedCopy = (c: Contract) => isSigned(c) || Boolean(c.signed_at);
