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

const compactFormatters = new Map<string, Intl.NumberFormat | null>();

/** Money shortened for chart axes ("R 1,2M", "R 2,5K"); falls back to formatMoney for an unknown code. */
export function formatMoneyCompact(amount: unknown, currency: string | null | undefined = 'ZAR'): string {
  const code = (currency || 'ZAR').trim().toUpperCase();
  if (!compactFormatters.has(code)) {
    let formatter: Intl.NumberFormat | null;
    try {
      formatter = new Intl.NumberFormat(code === 'ZAR' ? 'en-ZA' : userLocale(), {
        style: 'currency',
        currency: code,
        notation: 'compact',
        maximumFractionDigits: 1,
      });
    } catch {
      formatter = null;
    }
    compactFormatters.set(code, formatter);
  }
  const formatter = compactFormatters.get(code);
  return formatter ? formatter.format(toAmount(amount)) : formatMoney(amount, code, { maximumFractionDigits: 0 });
}

/**
 * Typed number text in the one form the service reads ("1 250,5" → "1250.5"), or null when it
 * is not a number. A decimal comma and a decimal point are both accepted; blanks are dropped.
 * With both marks present the last one is the decimal mark and the other groups thousands
 * ("1,250.50", "1.250,50"). A mark that appears twice without the other ("1.2.3") is no number.
 */
export function decimalText(text: string): string | null {
  let t = text.replace(/[\s\u00a0\u202f]/g, '');
  const comma = t.lastIndexOf(','),
    point = t.lastIndexOf('.');
  if (comma >= 0 && point >= 0) {
    const [group, mark] = comma > point ? [/\./g, ','] : [/,/g, '.'];
    t = t.replace(group, '');
    if (t.indexOf(mark) !== t.lastIndexOf(mark)) return null;
    t = t.replace(',', '.');
  } else if (comma >= 0) {
    if (t.indexOf(',') !== comma) return null;
    t = t.replace(',', '.');
  }
  if (!/^-?(\d+\.?\d*|\.\d+)$/.test(t)) return null;
  return t.endsWith('.') ? t.slice(0, -1) : t;
}

/** The typed number, or null when the text is not one (see decimalText). */
export function readDecimal(text: string): number | null {
  const normal = decimalText(text);
  return normal === null ? null : Number(normal);
}

/** Amounts arrive as numbers or numeric text (a decimal comma too); anything else counts as zero. */
export function toAmount(value: unknown): number {
  const n = typeof value === 'number' ? value : typeof value === 'string' ? (readDecimal(value) ?? NaN) : NaN;
  return Number.isFinite(n) ? n : 0;
}

const counts = new Intl.NumberFormat('en-ZA', { maximumFractionDigits: 2 });

/** A plain figure (a count, a number of hours) with the same grouping as amounts. */
export function formatNumber(value: unknown): string {
  return counts.format(toAmount(value));
}

export interface DecimalRule {
  /** The smallest value allowed (default 0). */
  min?: number;
  /** Values must be above `min` rather than at least it. */
  aboveMin?: boolean;
  max?: number;
  /** Most decimals allowed (default 2). */
  decimals?: number;
  /** Empty text is refused rather than read as nothing. */
  required?: boolean;
}

/** Why the typed text is refused under `rule`, or null. Empty text passes unless required. */
export function decimalProblem(text: string, rule: DecimalRule = {}): string | null {
  if (text.trim() === '') return rule.required ? 'Enter a number.' : null;
  const normal = decimalText(text);
  if (normal === null) return 'Enter a number, such as 1,5 or 1.5.';
  const value = Number(normal);
  const decimals = rule.decimals ?? 2;
  const fraction = normal.split('.')[1] ?? '';
  if (fraction.length > decimals) return decimals === 0 ? 'Enter a whole number.' : `Use at most ${decimals} decimals.`;
  const min = rule.min ?? 0;
  if (rule.aboveMin ? value <= min : value < min) return rule.aboveMin ? `Enter more than ${min}.` : `Enter at least ${min}.`;
  if (rule.max !== undefined && value > rule.max) return `Enter at most ${rule.max}.`;
  return null;
}
