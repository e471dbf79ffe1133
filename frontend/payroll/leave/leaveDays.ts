/**
 * Working days of a leave request, as the service counts them: Monday to Friday without South
 * African public holidays; a holiday on a Sunday moves to the Monday after it. The form shows
 * this count before sending; the service counts again and keeps its own figure.
 */
import { addDays, parseLocalDate, toLocalDateString } from '@/core/lib/dates';

function easterSunday(year: number): Date {
  const a = year % 19;
  const b = Math.floor(year / 100);
  const c = year % 100;
  const d = Math.floor(b / 4);
  const e = b % 4;
  const f = Math.floor((b + 8) / 25);
  const g = Math.floor((b - f + 1) / 3);
  const h = (19 * a + b - d - g + 15) % 30;
  const i = Math.floor(c / 4);
  const k = c % 4;
  const l = (32 + 2 * e + 2 * i - h - k) % 7;
  const m = Math.floor((a + 11 * h + 22 * l) / 451);
  const month = Math.floor((h + l - 7 * m + 114) / 31);
  const day = ((h + l - 7 * m + 114) % 31) + 1;
  return new Date(year, month - 1, day);
}

const cache = new Map<number, Set<string>>();

/** The year's public holidays as "YYYY-MM-DD", with the Monday after a Sunday holiday. */
export function publicHolidays(year: number): Set<string> {
  const known = cache.get(year);
  if (known) return known;
  const easter = easterSunday(year);
  const fixed = [
    new Date(year, 0, 1),
    new Date(year, 2, 21),
    addDays(easter, -2),
    addDays(easter, 1),
    new Date(year, 3, 27),
    new Date(year, 4, 1),
    new Date(year, 5, 16),
    new Date(year, 7, 9),
    new Date(year, 8, 24),
    new Date(year, 11, 16),
    new Date(year, 11, 25),
    new Date(year, 11, 26),
  ];
  const days = new Set(fixed.map(toLocalDateString));
  for (const day of fixed) {
    if (day.getDay() !== 0) continue;
    days.add(toLocalDateString(addDays(day, 1)));
  }
  cache.set(year, days);
  return days;
}

/** Working days from start to end, both included; 0 when a date is missing or the end is earlier. */
export function workingDays(start: string, end: string): number {
  const from = parseLocalDate(start);
  const to = parseLocalDate(end);
  if (!from || !to || to < from) return 0;
  let count = 0;
  for (let day = from; day <= to; day = addDays(day, 1)) {
    const weekday = day.getDay();
    if (weekday !== 0 && weekday !== 6 && !publicHolidays(day.getFullYear()).has(toLocalDateString(day))) count += 1;
  }
  return count;
}
