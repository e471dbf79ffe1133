const formatters = new Map<string, Intl.NumberFormat>();

export interface MoneyOptions {
  minimumFractionDigits?: number;
  maximumFractionDigits?: number;
}

/** Money in the en-ZA format, rand unless the record names another currency; two decimals by default. */
export function formatMoney(amount: unknown, currency: string | null | undefined = 'ZAR', options: MoneyOptions = {}): string {
  const code = (currency || 'ZAR').toUpperCase();
  const minimum = options.minimumFractionDigits ?? Math.min(2, options.maximumFractionDigits ?? 2);
  const maximum = Math.max(options.maximumFractionDigits ?? 2, minimum);
  const key = `${code}|${minimum}|${maximum}`;
  let formatter = formatters.get(key);
  if (!formatter) {
    try {
      formatter = new Intl.NumberFormat('en-ZA', {
        style: 'currency',
        currency: code,
        minimumFractionDigits: minimum,
        maximumFractionDigits: maximum,
      });
    } catch {
      // An unknown currency code must not take the whole view down: show rand instead.
      return formatMoney(amount, 'ZAR', options);
    }
    formatters.set(key, formatter);
  }
  return formatter.format(toAmount(amount));
}

/** Amounts arrive as numbers or numeric text; anything else counts as zero. */
export function toAmount(value: unknown): number {
  const n = typeof value === 'number' ? value : typeof value === 'string' ? Number(value.trim()) : NaN;
  return Number.isFinite(n) ? n : 0;
}
