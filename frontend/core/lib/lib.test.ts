import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import {
  addDays,
  formatDate,
  formatDateTime,
  formatSastDateTime,
  parseLocalDate,
  toLocalDateString,
  todayDate,
  todayLocal,
} from './dates';
import { decimalProblem, decimalText, formatMoney, formatMoneyCompact } from './money';
import { asArray, asObject, pick, pickArray } from './reply';

// Intl puts non-breaking spaces in en-ZA amounts; compare with plain spaces.
const plain = (text: string) => text.replace(/[\u00a0\u202f]/g, ' ');

describe('formatMoney', () => {
  it.each([
    [1234.5, undefined, undefined, 'R 1 234,50'],
    ['99.999', 'ZAR', undefined, 'R 100,00'],
    [-12, 'ZAR', undefined, '-R 12,00'],
    [null, 'ZAR', undefined, 'R 0,00'],
    ['abc', undefined, undefined, 'R 0,00'],
    [7, 'ZAR', { minimumFractionDigits: 0, maximumFractionDigits: 0 }, 'R 7'],
    // A code the formatter rejects shows as it stands, never as rand.
    [1234.5, 'RAND', undefined, 'RAND 1234.50'],
    [5, 'not-a-code', undefined, 'NOT-A-CODE 5.00'],
    [-0.5, 'xx', { minimumFractionDigits: 0, maximumFractionDigits: 0 }, 'XX -1'],
  ])('%j %s %j', (amount, currency, options, expected) => {
    expect(plain(formatMoney(amount, currency, options))).toBe(expected);
  });

  it("writes other currencies in the user's locale and rand in en-ZA", () => {
    vi.stubGlobal('navigator', { language: 'en-US' });
    try {
      expect(plain(formatMoney(1000, 'USD'))).toBe('$1,000.00');
      expect(plain(formatMoney(1000, 'EUR'))).toBe('€1,000.00');
      expect(plain(formatMoney(1000, 'ZAR'))).toBe('R 1 000,00');
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe('compact money for chart axes', () => {
  it('shortens rand amounts without cutting the unit', () => {
    expect(formatMoneyCompact(1_234_567)).toMatch(/^R\s1,2\s?M$/);
    expect(formatMoneyCompact('2500.00')).toMatch(/^R\s2,5\s?K$/);
  });
});

describe('typed numbers', () => {
  it.each([
    ['1,5', '1.5'],
    ['1.5', '1.5'],
    ['2,5', '2.5'],
    [' 13 ', '13'],
    ['1 250,50', '1250.50'],
    ['1,250.50', '1250.50'],
    ['1.250,50', '1250.50'],
    ['0250.50', '0250.50'],
    [',5', '.5'],
    ['3.', '3'],
    ['', null],
    ['1.2.3', null],
    ['1,2,3', null],
    ['abc', null],
    ['1e3', null],
  ])('%j reads as %j', (typed, expected) => {
    expect(decimalText(typed)).toBe(expected);
  });

  it.each([
    ['1,5', { decimals: 3, aboveMin: true }, null],
    ['0', { aboveMin: true }, 'Enter more than 0.'],
    ['-1', {}, 'Enter at least 0.'],
    ['1,2345', { decimals: 3 }, 'Use at most 3 decimals.'],
    ['', { required: true }, 'Enter a number.'],
    ['', {}, null],
    ['101', { max: 100 }, 'Enter at most 100.'],
  ])('%j under %j is refused with %j', (typed, rule, expected) => {
    expect(decimalProblem(typed, rule)).toBe(expected);
  });
});

describe('local dates', () => {
  // Johannesburg is UTC+2: a UTC conversion would move early-morning dates to the day before.
  const zone = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = 'Africa/Johannesburg';
  });
  afterAll(() => {
    process.env.TZ = zone;
  });

  it('writes the local calendar date, not the UTC one', () => {
    // 00:30 local time on 1 March: toISOString() would give 28 February east of UTC.
    expect(toLocalDateString(new Date(2026, 2, 1, 0, 30))).toBe('2026-03-01');
    expect(toLocalDateString(new Date(2026, 11, 31, 23, 59))).toBe('2026-12-31');
  });

  it.each([
    ['2026-02-28', '2026-02-28'],
    ['2026-02-30', ''],
    ['not a date', ''],
    ['', ''],
    [null, ''],
  ])('toLocalDateString(%j) is %j', (input, expected) => {
    expect(toLocalDateString(input)).toBe(expected);
  });

  it('parses YYYY-MM-DD to local midnight and rejects impossible dates', () => {
    const date = parseLocalDate('2024-02-29T10:00:00Z')!;
    expect([date.getFullYear(), date.getMonth(), date.getDate(), date.getHours()]).toEqual([2024, 1, 29, 0]);
    expect(parseLocalDate('2023-02-29')).toBeNull();
    expect(toLocalDateString(addDays(parseLocalDate('2026-12-31')!, 1))).toBe('2027-01-01');
  });

  it.each([
    ['2025-03-05', '05 Mar 2025', '05 Mar 2025, 00:00'],
    ['2025-03-05 14:30:00', '05 Mar 2025', '05 Mar 2025, 14:30'],
    ['nonsense', '—', '—'],
    [null, '—', '—'],
  ])('formats %j as %j and %j', (input, day, moment) => {
    expect(plain(formatDate(input))).toBe(day);
    expect(plain(formatDateTime(input))).toBe(moment);
  });

  it('writes dates with spaces that do not break, so a narrow column keeps them on one line', () => {
    for (const shown of [
      formatDate('2025-03-05'),
      formatDateTime('2025-03-05 14:30:00'),
      formatSastDateTime('2025-06-15T08:00:00Z'),
    ]) {
      expect(shown).not.toMatch(/ /);
    }
  });

  it('shows stored stamps in Johannesburg time with the zone, across its midnight', () => {
    // 22:38 UTC on 31 December is 00:38 on 1 January in South Africa (UTC+2).
    expect(plain(formatSastDateTime('2026-12-31T22:38:05Z'))).toBe('01 Jan 2027, 00:38 SAST');
    expect(plain(formatSastDateTime('2025-06-15T08:00:00Z'))).toBe('15 Jun 2025, 10:00 SAST');
    expect(formatSastDateTime('')).toBe('—');
  });
});

describe('reply reading', () => {
  const reply = { data: { items: null, total: 0 }, message: { items: [1, 2] }, items: [3] };
  it('takes the first present value along the chain', () => {
    expect(pick(reply, 'data.items', 'message.items', 'items')).toEqual([1, 2]);
    expect(pick(reply, 'data.total', 'total')).toBe(0);
    expect(pick(reply, 'nope.deeper', 'also.missing')).toBeUndefined();
    expect(pick('text', 'length.x')).toBeUndefined();
  });
  it('takes the first array and normalises odd shapes', () => {
    expect(pickArray({ data: { items: 'x' }, items: [3] }, 'data.items', 'items')).toEqual([3]);
    expect(pickArray({}, 'items')).toEqual([]);
    expect(asArray({ length: 1 })).toEqual([]);
    expect(asObject([1])).toEqual({});
    expect(asObject({ a: 1 })).toEqual({ a: 1 });
  });
});

describe('today is Johannesburg’s', () => {
  it.each([
    ['22:50 UTC on 31 December is 00:50 on 1 January in Johannesburg', '2026-12-31T22:50:00Z', '2027-01-01'],
    ['21:59 UTC is still the same day there', '2026-12-31T21:59:00Z', '2026-12-31'],
  ])('%s', (_, instant, expected) => {
    expect(todayLocal(new Date(instant))).toBe(expected);
    expect(toLocalDateString(todayDate(new Date(instant)))).toBe(expected);
  });

  it('shows a stored stamp at Johannesburg time', () => {
    expect(formatDateTime('2026-12-31T22:38:00Z')).toContain('00:38');
  });
});
