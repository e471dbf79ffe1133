// Dates as bank statements and spreadsheets write them, read into local "YYYY-MM-DD". Each
// written form is decided by the one rule whose shape it has: a date of an impossible day
// (2024-02-30) fails rather than being reread by a looser rule as something else.

const MONTHS = [
  'january',
  'february',
  'march',
  'april',
  'may',
  'june',
  'july',
  'august',
  'september',
  'october',
  'november',
  'december',
];
const WEEKDAY = /^(mon|tue|tues|wed|thu|thur|thurs|fri|sat|sun)[a-z]*\.?,?\s+/i;

// An optional time after a written date ("5 Mar 2024 10:00:00 +0200").
const TIME = String.raw`(?:\s+\d{1,2}:\d{2}.*)?`;
const DAY_MONTH_YEAR = new RegExp(String.raw`^(\d{1,2})(?:st|nd|rd|th)?[\s-]+([a-z]{3,})\.?,?[\s-]+'?(\d{2,4})${TIME}$`, 'i');
const MONTH_DAY_YEAR = new RegExp(String.raw`^([a-z]{3,})\.?\s+(\d{1,2})(?:st|nd|rd|th)?,?\s+'?(\d{2,4})${TIME}$`, 'i');

const pad = (n: number, width = 2) => String(n).padStart(width, '0');

function monthLength(year: number, month: number): number {
  const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
  return [31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1];
}

function valid(year: number, month: number, day: number): boolean {
  return year >= 1900 && year <= 2100 && month >= 1 && month <= 12 && day >= 1 && day <= monthLength(year, month);
}

function written(year: number, month: number, day: number): string | null {
  return valid(year, month, day) ? `${pad(year, 4)}-${pad(month)}-${pad(day)}` : null;
}

/** 1 to 12 for a month name or its abbreviation ("Mar", "march", "Sept"); 0 otherwise. */
export function monthNumber(word: string): number {
  const w = word.toLowerCase().replace(/\.$/, '');
  if (w.length < 3) return 0;
  if (w === 'sept') return 9;
  const index = MONTHS.findIndex((name) => name.startsWith(w));
  return index + 1;
}

/**
 * A two-digit year in the century that keeps it at most ten years ahead of `currentYear`:
 * in 2026, 24 is 2024, 36 is 2036 and 37 is 1937. Longer years stand as written.
 */
export function fullYear(written: string, currentYear: number): number {
  const n = Number(written);
  if (written.length > 2) return n;
  return 2000 + n > currentYear + 10 ? 1900 + n : 2000 + n;
}

/** Day and month from two numbers of unknown order: a value above 12 can only be the day. */
function dayMonth(year: number, a: number, b: number): string | null {
  if (a > 12 && b <= 12) return written(year, b, a);
  if (b > 12 && a <= 12) return written(year, a, b);
  return written(year, b, a) ?? written(year, a, b);
}

// Spreadsheets count days from 30 December 1899.
function fromSerial(serial: number): string | null {
  const date = new Date(1899, 11, 30 + Math.floor(serial));
  return written(date.getFullYear(), date.getMonth() + 1, date.getDate());
}

function structured(text: string, today: Date): string | null | undefined {
  const year = today.getFullYear();
  let m: RegExpExecArray | null;
  if ((m = /^(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})(?:[ T].*)?$/.exec(text))) return written(+m[1], +m[2], +m[3]);
  if ((m = /^(\d{4})(\d{2})(\d{2})$/.exec(text))) return written(+m[1], +m[2], +m[3]);
  if ((m = /^(\d{1,2})[-/.](\d{1,2})[-/.](\d{2,4})$/.exec(text)))
    return dayMonth(m[3].length === 3 ? 0 : fullYear(m[3], year), +m[1], +m[2]);
  if ((m = DAY_MONTH_YEAR.exec(text))) return monthNumber(m[2]) ? written(fullYear(m[3], year), monthNumber(m[2]), +m[1]) : null;
  if ((m = MONTH_DAY_YEAR.exec(text))) return monthNumber(m[1]) ? written(fullYear(m[3], year), monthNumber(m[1]), +m[2]) : null;
  if ((m = /^(\d{1,2})[-/.](\d{1,2})$/.exec(text))) return dayMonth(year, +m[1], +m[2]);
  if ((m = /^(\d{1,2})\s+([a-z]{3,})\.?'?$/i.exec(text)))
    return monthNumber(m[2]) ? written(year, monthNumber(m[2]), +m[1]) : null;
  if ((m = /^([a-z]{3,})\.?\s+(\d{1,2})'?$/i.exec(text)))
    return monthNumber(m[1]) ? written(year, monthNumber(m[1]), +m[2]) : null;
  // Only a wholly numeric cell is a day serial: "2024-13-01" must not become a day in 1905.
  if ((m = /^(\d+)(?:\.\d+)?$/.exec(text))) {
    const serial = Number(text);
    return serial > 1000 && serial < 100000 ? fromSerial(serial) : null;
  }
  return undefined;
}

/**
 * The date a statement cell means, as local "YYYY-MM-DD", or null when it cannot be read.
 * `today` gives the year of dates written without one and the pivot of two-digit years.
 */
export function normalizeStatementDate(raw: string, today: Date = new Date()): string | null {
  let text = raw.trim();
  if (text.length >= 2 && text.startsWith("'") && text.endsWith("'")) text = text.slice(1, -1).trim();
  if (text.length >= 2 && text.startsWith('"') && text.endsWith('"')) text = text.slice(1, -1).trim();
  if (text === '') return null;
  const direct = structured(text, today);
  if (direct !== undefined) return direct;
  // "Tue, 5 Mar 2024" and the like: the weekday adds nothing.
  const withoutWeekday = text.replace(WEEKDAY, '');
  if (withoutWeekday !== text) return structured(withoutWeekday, today) ?? null;
  return null;
}
