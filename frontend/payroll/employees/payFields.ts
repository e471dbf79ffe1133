// The pay section of the employee form: how often the employee is paid, the normal working
// week, and the members on a medical scheme (the employee and dependants) for the tax credit.
import { isObject, type Json } from '@/core/lib/reply';

export type PayFrequency = 'monthly' | 'fortnightly' | 'weekly';

export interface PayForm {
  pay_frequency: PayFrequency;
  /** Weekday digits, 0 Sunday … 6 Saturday. */
  working_days: string;
  normal_hours: string;
  on_medical_aid: boolean;
  dependants: string;
  /** The employment tax incentive: any age in a special economic zone; never a connected person or domestic worker. */
  eti_special_zone: boolean;
  connected_person: boolean;
  domestic_worker: boolean;
}

export const PAY_FREQUENCIES: [PayFrequency, string][] = [
  ['monthly', 'Monthly'],
  ['fortnightly', 'Fortnightly'],
  ['weekly', 'Weekly'],
];

export const WEEKDAYS: [string, string][] = [
  ['1', 'Mon'],
  ['2', 'Tue'],
  ['3', 'Wed'],
  ['4', 'Thu'],
  ['5', 'Fri'],
  ['6', 'Sat'],
  ['0', 'Sun'],
];

const text = (v: unknown) => (v === undefined || v === null ? '' : String(v));

export function payFormFrom(employee: Json | null, medicalMembers: number): PayForm {
  const e = isObject(employee) ? employee : {};
  const frequency = text(e.pay_frequency);
  return {
    pay_frequency: frequency === 'weekly' || frequency === 'fortnightly' ? frequency : 'monthly',
    working_days: text(e.working_days) || '12345',
    normal_hours: text(e.normal_hours) || '8.00',
    on_medical_aid: medicalMembers > 0,
    dependants: medicalMembers > 1 ? String(medicalMembers - 1) : '0',
    eti_special_zone: e.eti_special_zone === true,
    connected_person: e.connected_person === true,
    domestic_worker: e.domestic_worker === true,
  };
}

/** Turns a weekday on or off, keeping the digits in order. */
export function toggleDay(days: string, digit: string): string {
  const set = new Set(days.split(''));
  if (set.has(digit)) set.delete(digit);
  else set.add(digit);
  return [...set].sort().join('');
}

/** The main member and the dependants; 0 when not on a medical scheme. */
export function medicalMembers(form: PayForm): number {
  return form.on_medical_aid ? 1 + (Number(form.dependants) || 0) : 0;
}

/** What is wrong with the pay section, or null. */
export function payFormProblem(form: PayForm): string | null {
  if (!form.working_days) return 'Choose at least one working day.';
  const hours = Number(form.normal_hours);
  if (!Number.isFinite(hours) || hours <= 0 || hours > 24) return 'Normal hours a day must be more than 0 and at most 24.';
  const dependants = Number(form.dependants);
  if (form.on_medical_aid && (!Number.isInteger(dependants) || dependants < 0 || dependants > 29))
    return 'Dependants must be a whole number from 0 to 29.';
  return null;
}

export function payBody(form: PayForm): Record<string, unknown> {
  return {
    pay_frequency: form.pay_frequency,
    working_days: form.working_days,
    normal_hours: form.normal_hours,
    eti_special_zone: form.eti_special_zone,
    connected_person: form.connected_person,
    domestic_worker: form.domestic_worker,
  };
}
