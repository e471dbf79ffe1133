// Choosing the documents a statement line settles: amounts in cents, so the total is exact.
import { decimalText } from '@/core/lib/money';

export const toCents = (text: string): number | null => {
  const normal = decimalText(text);
  if (normal === null || !/^-?\d+(\.\d{1,2})?$/.test(normal)) return null;
  const [whole, part = ''] = normal.replace('-', '').split('.');
  const cents = Number(whole) * 100 + Number((part + '00').slice(0, 2));
  return normal.startsWith('-') ? -cents : cents;
};

export const centsText = (cents: number): string => {
  const sign = cents < 0 ? '-' : '';
  const n = Math.abs(cents);
  return `${sign}${Math.floor(n / 100)}.${String(n % 100).padStart(2, '0')}`;
};

/**
 * The amount a newly ticked document takes: what it still owes, up to what is left of the line
 * after the documents ticked before it.
 */
export function nextAmount(lineAmount: string, openAmount: string, chosen: string[]): string {
  const line = Math.abs(toCents(lineAmount) ?? 0);
  const used = chosen.reduce((sum, a) => sum + (toCents(a) ?? 0), 0);
  const open = toCents(openAmount) ?? 0;
  return centsText(Math.max(0, Math.min(open, line - used)));
}

/** Left to settle: the line's size less the chosen amounts (0 when they add up). */
export function leftToSettle(lineAmount: string, chosen: string[]): number {
  return Math.abs(toCents(lineAmount) ?? 0) - chosen.reduce((sum, a) => sum + (toCents(a) ?? 0), 0);
}
