// The timesheet's small rules: hours shown and typed, moving by weeks, what a member may change.
import { addDays, parseLocalDate, toLocalDateString } from '@/core/lib/dates';
import type { TimeEntry } from '../timeApi';

/** Seconds as hours with two decimals ("1.50"). */
export const hoursText = (seconds: number) => (Math.round(seconds / 36) / 100).toFixed(2);

/** The Monday `weeks` weeks from the one given. */
export function shiftWeek(weekStart: string, weeks: number): string {
  const monday = parseLocalDate(weekStart);
  return monday ? toLocalDateString(addDays(monday, weeks * 7)) : weekStart;
}

/** Typed hours as the service reads them: more than 0, at most 24, two decimals at most. */
export function readHours(text: string): string | null {
  const t = text.trim().replace(',', '.');
  if (!/^\d{1,2}(\.\d{1,2})?$/.test(t)) return null;
  const n = Number(t);
  return n > 0 && n <= 24 ? t : null;
}

/** A member changes only their own entries, while neither billed nor in a locked week. */
export const canChange = (entry: TimeEntry, userId: unknown) =>
  entry.user_id !== null && String(entry.user_id) === String(userId) && !entry.billed && !entry.locked;
