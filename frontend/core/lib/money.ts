const formatters = new Map<string, Intl.NumberFormat | null>();

export interface MoneyOptions {
  minimumFractionDigits?: number;
  maximumFractionDigits?: number;
}

/** The user's own locale (the engine's); rand amounts always use en-ZA. */
function userLocale(): string | undefined {
  return typeof navigator !== 'undefined' && navigator.language ? navigator.language : undefined;
}

/** A currency formatter, or null when the engine rejects the currency code (such as "RAND"). */
function formatterFor(code: string, minimum: number, maximum: number): Intl.NumberFormat | null {
  const locale = code === 'ZAR' ? 'en-ZA' : userLocale();
  const key = `${locale}|${code}|${minimum}|${maximum}`;
  if (!formatters.has(key)) {
    let formatter: Intl.NumberFormat | null;
    try {
      formatter = new Intl.NumberFormat(locale, {
        style: 'currency',
        currency: code,
        minimumFractionDigits: minimum,
        maximumFractionDigits: maximum,
      });
    } catch {
      formatter = null;
    }
    formatters.set(key, formatter);
  }
  return formatters.get(key) ?? null;
}

/**
 * Money in the record's currency, rand unless it names another; two decimals by default. Rand
 * uses en-ZA, other currencies the user's locale. A code the engine does not know is shown as it
 * stands before the plain number ("RAND 1234.50"): never under another currency's symbol.
 */
export function formatMoney(amount: unknown, currency: string | null | undefined = 'ZAR', options: MoneyOptions = {}): string {
  const code = (currency || 'ZAR').trim().toUpperCase();
  const minimum = options.minimumFractionDigits ?? Math.min(2, options.maximumFractionDigits ?? 2);
  const maximum = Math.max(options.maximumFractionDigits ?? 2, minimum);
  const value = toAmount(amount);
  const formatter = formatterFor(code, minimum, maximum);
  if (formatter) return formatter.format(value);
  const rounded = Number(value.toFixed(maximum));
  const text = rounded.toFixed(Math.max(minimum, Math.min(maximum, (String(rounded).split('.')[1] ?? '').length)));
  return `${code} ${text}`;
}

/** Amounts arrive as numbers or numeric text; anything else counts as zero. */
export function toAmount(value: unknown): number {
  const n = typeof value === 'number' ? value : typeof value === 'string' ? Number(value.trim()) : NaN;
  return Number.isFinite(n) ? n : 0;
}

const counts = new Intl.NumberFormat('en-ZA', { maximumFractionDigits: 2 });

/** A plain figure (a count, a number of hours) with the same grouping as amounts. */
export function formatNumber(value: unknown): string {
  return counts.format(toAmount(value));
}
