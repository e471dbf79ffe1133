// Online payment rules without UI or I/O: amount text, gateway choice and the payment session.
import { isObject } from '@/core/lib/reply';

export interface Gateway {
  id: number;
  gateway_type?: string;
  gateway_name?: string;
  merchant_id?: string;
  merchant_key_masked?: string;
  has_passphrase?: boolean;
  test_mode?: boolean | number;
  is_active?: boolean | number;
  is_default?: boolean | number;
  created_at?: string;
  [key: string]: unknown;
}

export const flag = (value: unknown) => value === true || value === 1 || value === '1';

/**
 * Amount text without thousands separators and blanks: "1,234.50" → "1234.50". Text with more
 * than one "." (such as 12.3.4) is not an amount at all: null rather than a guessed number.
 */
export function normaliseAmount(text: string): string | null {
  const stripped = text.replace(/[,\s]/g, '');
  return (stripped.match(/\./g) ?? []).length > 1 ? null : stripped;
}

/** Digits, a ".", exactly two digits. */
export const isTwoDecimal = (text: string | null): text is string => text !== null && /^\d+\.\d{2}$/.test(text);

/** The amount as it is sent ("1000.00"), or null unless it is above zero with exactly two decimals. */
export function amountToSend(text: string): string | null {
  const normal = normaliseAmount(text);
  return isTwoDecimal(normal) && Number(normal) > 0 ? normal : null;
}

/** What the amount field keeps of an entry: normalised and cut to two decimals (refused text stays as typed). */
export function amountEntry(text: string): string {
  const normal = normaliseAmount(text);
  if (normal === null) return text;
  const dot = normal.indexOf('.');
  return dot < 0 ? normal : normal.slice(0, dot + 3);
}

/** A stored amount ("1000", 1000) prefilled as "1000.00"; empty when not a number. */
export function prefillAmount(value: unknown): string {
  const n = Number(typeof value === 'string' ? value.replace(/[,\s]/g, '') : value);
  return value === null || value === undefined || value === '' || !Number.isFinite(n) ? '' : n.toFixed(2);
}

/** The preselected gateway: an active default, else the first active one; an inactive one never. */
export function preselectGateway(gateways: readonly Gateway[]): Gateway | undefined {
  const active = gateways.filter((gateway) => flag(gateway.is_active));
  return active.find((gateway) => flag(gateway.is_default)) ?? active[0];
}

export type PaymentSession =
  { kind: 'redirect'; url: string } | { kind: 'form'; action: string; method: string; fields: Record<string, string> };

/** The session of a reply (its `data`, else the reply); a reply with neither address nor form is a failure. */
export function readPaymentSession(reply: unknown): PaymentSession {
  const holder = isObject(reply) && isObject(reply.data) ? reply.data : reply;
  if (isObject(holder)) {
    if (typeof holder.redirect_url === 'string' && holder.redirect_url) return { kind: 'redirect', url: holder.redirect_url };
    if (typeof holder.action === 'string' && holder.action && isObject(holder.fields)) {
      const fields = Object.fromEntries(
        Object.entries(holder.fields).map(([name, value]) => [name, value === null || value === undefined ? '' : String(value)]),
      );
      return { kind: 'form', action: holder.action, method: String(holder.method || 'POST'), fields };
    }
  }
  throw new Error('Invalid payment session response');
}

export function gatewayKindLabel(type: unknown): string {
  const text = String(type ?? '');
  const known: Record<string, string> = { payfast: 'PayFast', yoco: 'Yoco', ikhokha: 'iKhokha', test: 'Test' };
  return known[text.toLowerCase()] ?? text.charAt(0).toUpperCase() + text.slice(1);
}
