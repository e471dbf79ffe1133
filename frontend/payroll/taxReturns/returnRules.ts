// What the tax return views decide: month names, status labels, the tax year of a date.
import type { Emp201Summary } from '@/core/api/contract';

const MONTHS = [
  'January',
  'February',
  'March',
  'April',
  'May',
  'June',
  'July',
  'August',
  'September',
  'October',
  'November',
  'December',
];

/** "2026-03" -> "March 2026"; other text unchanged. */
export function monthName(period: string): string {
  const match = /^(\d{4})-(\d{2})$/.exec(period);
  const month = match ? Number(match[2]) : 0;
  return match && month >= 1 && month <= 12 ? `${MONTHS[month - 1]} ${match[1]}` : period;
}

export function statusLabel(status: Emp201Summary['status']): string {
  return status === 'open' ? 'Not finalised' : status === 'finalised' ? 'Finalised' : 'Paid';
}

/** The year the tax year holding `date` ("YYYY-MM-DD") starts in: March onwards is that year's. */
export function taxYearOf(date: string): number {
  const year = Number(date.slice(0, 4));
  return Number(date.slice(5, 7)) >= 3 ? year : year - 1;
}

/** "2026/27" for 2026. */
export function taxYearName(startYear: number): string {
  return `${startYear}/${String((startYear + 1) % 100).padStart(2, '0')}`;
}
