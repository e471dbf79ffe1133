// Tax rates: the create body, the edit diff, failure wording and the picker's preset.
import { readDecimal } from '@/core/lib/money';

export interface TaxRate {
  id: number;
  name?: string;
  code?: string | null;
  percentage?: number | string;
  is_default?: boolean | number;
  is_active?: boolean | number;
  [key: string]: unknown;
}

export interface TaxRateForm {
  name: string;
  code: string;
  percentage: string;
  is_default: boolean;
}

export const EMPTY_TAX_RATE_FORM: TaxRateForm = { name: '', code: '', percentage: '', is_default: false };

export function isFlagSet(value: unknown): boolean {
  return value === true || value === 1 || value === '1';
}

/** A typed percentage as a number, or the message that refuses it. */
export function parsePercentage(text: string): { value: number } | { error: string } {
  const value = readDecimal(text);
  if (value === null) return { error: 'Percentage must be a number' };
  if (value < 0 || value > 100) return { error: 'Percentage must be between 0 and 100' };
  return { value };
}

/** The create body, or the message that stops the create before anything is sent. */
export function taxRateCreateBody(form: TaxRateForm): { body: Record<string, unknown> } | { error: string } {
  if (form.name.trim() === '' || form.percentage.trim() === '') return { error: 'Name and percentage are required' };
  const parsed = parsePercentage(form.percentage);
  if ('error' in parsed) return parsed;
  const body: Record<string, unknown> = { name: form.name.trim(), percentage: parsed.value };
  if (form.code.trim() !== '') body.code = form.code.trim();
  if (form.is_default) body.is_default = 1;
  return { body };
}

/** The form an "Edit" starts from. */
export function taxRateFormFrom(rate: TaxRate): TaxRateForm {
  return {
    name: rate.name ?? '',
    code: rate.code ?? '',
    percentage: rate.percentage === undefined || rate.percentage === null ? '' : String(rate.percentage),
    is_default: isFlagSet(rate.is_default),
  };
}

/** Only the fields that differ from the stored rate; emptying the code clears it. */
export function taxRateEditDiff(form: TaxRateForm, rate: TaxRate): { body: Record<string, unknown> } | { error: string } {
  const body: Record<string, unknown> = {};
  const name = form.name.trim();
  if (name !== '' && name !== (rate.name ?? '')) body.name = name;
  const code = form.code.trim();
  if (code !== (rate.code ?? '')) body.code = code;
  if (form.percentage.trim() !== '') {
    const parsed = parsePercentage(form.percentage);
    if ('error' in parsed) return parsed;
    if (parsed.value !== Number(rate.percentage)) body.percentage = parsed.value;
  }
  if (form.is_default !== isFlagSet(rate.is_default)) body.is_default = form.is_default ? 1 : 0;
  return { body };
}

/** Rates whose name or code contains the text, case-insensitively. */
export function filterTaxRates(rates: TaxRate[], query: string): TaxRate[] {
  const needle = query.trim().toLowerCase();
  if (!needle) return rates;
  return rates.filter(
    (rate) =>
      String(rate.name ?? '')
        .toLowerCase()
        .includes(needle) ||
      String(rate.code ?? '')
        .toLowerCase()
        .includes(needle),
  );
}

/** A rate's percentage as a number; anything unreadable counts as 0. */
export function ratePercentage(rate: TaxRate): number {
  const value = Number.parseFloat(String(rate.percentage));
  return Number.isFinite(value) ? value : 0;
}

/** The default rate that a fresh document (tax still 0) takes over, if any. */
export function defaultRatePreset(rates: TaxRate[], currentPercentage: number): { key: string; percentage: number } | null {
  if (currentPercentage !== 0) return null;
  const rate = rates.find((candidate) => isFlagSet(candidate.is_default));
  return rate ? { key: String(rate.id), percentage: ratePercentage(rate) } : null;
}
