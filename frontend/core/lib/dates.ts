/**
 * Calendar dates travel as local "YYYY-MM-DD". Going through toISOString() would shift the day
 * for anyone east of UTC around midnight (all of South Africa), so only local fields are used here.
 * "Today" and the time of a stored stamp are the business's, Africa/Johannesburg, whatever zone the
 * computer is set to: the service dates documents and periods there too.
 */

export const BUSINESS_TIME_ZONE = 'Africa/Johannesburg';

const pad = (n: number, width = 2) => String(n).padStart(width, '0');
const DATE_ONLY = /^(\d{4})-(\d{2})-(\d{2})$/;

/** The local calendar date of a Date, a timestamp or a date text; empty text when invalid. */
export function toLocalDateString(value: Date | string | number | null | undefined): string {
  if (value === null || value === undefined || value === '') return '';
  if (typeof value === 'string') {
    const trimmed = value.trim();
    if (DATE_ONLY.test(trimmed)) return parseLocalDate(trimmed) ? trimmed : '';
    value = new Date(trimmed);
  }
  const date = value instanceof Date ? value : new Date(value);
  if (Number.isNaN(date.getTime())) return '';
  return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** "YYYY-MM-DD" (optionally followed by a time) as a Date at local midnight; null when invalid. */
export function parseLocalDate(text: string | null | undefined): Date | null {
  if (!text) return null;
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(text.trim());
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const date = new Date(year, month - 1, day);
  if (date.getFullYear() !== year || date.getMonth() !== month - 1 || date.getDate() !== day) return null;
  return date;
}

const businessDay = new Intl.DateTimeFormat('en-CA', {
  timeZone: BUSINESS_TIME_ZONE,
  year: 'numeric',
  month: '2-digit',
  day: '2-digit',
});

/** The Johannesburg calendar date of an instant, as "YYYY-MM-DD". */
export function businessDateOf(instant: Date | number): string {
  const parts = Object.fromEntries(businessDay.formatToParts(instant).map((p) => [p.type, p.value]));
  return `${parts.year}-${parts.month}-${parts.day}`;
}

/** Today's date in Johannesburg as "YYYY-MM-DD". */
export function todayLocal(now: Date | number = Date.now()): string {
  return businessDateOf(now);
}

/** Today in Johannesburg as a calendar Date (local midnight of that day), for date arithmetic. */
export function todayDate(now: Date | number = Date.now()): Date {
  return parseLocalDate(businessDateOf(now))!;
}

/** Adds whole days in local time (safe across daylight-saving changes elsewhere). */
export function addDays(date: Date, days: number): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() + days);
}

const DISPLAY_LOCALE = 'en-ZA';

/** A date text from the service, a timestamp or a Date; date-only texts are local calendar days. */
function readDate(value: unknown): Date | null {
  if (value === null || value === undefined || value === '') return null;
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? null : value;
  if (typeof value === 'string' && DATE_ONLY.test(value.trim())) return parseLocalDate(value);
  const date = new Date(typeof value === 'number' ? value : String(value));
  return Number.isNaN(date.getTime()) ? null : date;
}

/**
 * A shown date is one word: its spaces do not break, so a narrow column never stacks the day, the
 * month and the year on three lines (the money formatter's spaces already do not break).
 */
const unbroken = (text: string) => text.replace(/ /g, '\u00a0');

/** "5 Mar 2025", or `empty` without a readable date. */
export function formatDate(value: unknown, empty = '—'): string {
  const date = readDate(value);
  return date ? unbroken(date.toLocaleDateString(DISPLAY_LOCALE, { day: 'numeric', month: 'short', year: 'numeric' })) : empty;
}

/** "5 Mar 2025, 14:30" in Johannesburg time, or `empty` without a readable date. */
export function formatDateTime(value: unknown, empty = '—'): string {
  const date = readDate(value);
  return date
    ? unbroken(
        date.toLocaleString(DISPLAY_LOCALE, {
          day: 'numeric',
          month: 'short',
          year: 'numeric',
          hour: '2-digit',
          minute: '2-digit',
          hourCycle: 'h23',
          timeZone: BUSINESS_TIME_ZONE,
        }),
      )
    : empty;
}

/** "5 March 2025", or `empty` without a readable date. */
export function formatLongDate(value: unknown, empty = '—'): string {
  const date = readDate(value);
  return date ? unbroken(date.toLocaleDateString(DISPLAY_LOCALE, { day: 'numeric', month: 'long', year: 'numeric' })) : empty;
}

/**
 * A stored UTC stamp as Johannesburg reads it, with the zone, whatever zone the reader's device
 * is in: "1 Jan 2027, 00:38 SAST" for 2026-12-31T22:38Z. Signing pages and records show this.
 */
export function formatSastDateTime(value: unknown, empty = '—'): string {
  return readDate(value) ? `${formatDateTime(value)}\u00a0SAST` : empty;
}
