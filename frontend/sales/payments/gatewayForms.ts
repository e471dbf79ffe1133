// The gateway dialogs' drafts and the bodies they send; credentials are write-only.

export type GatewayKind = 'payfast' | 'yoco' | 'ikhokha';

export interface CredentialField {
  name: 'merchant_id' | 'merchant_key' | 'passphrase';
  label: string;
  secret: boolean;
  placeholder?: string;
}

export const GATEWAY_KINDS: Array<{ kind: GatewayKind; label: string; hint: string; fields: CredentialField[] }> = [
  {
    kind: 'payfast',
    label: 'PayFast',
    hint: 'Cards, Instant EFT, and more (ZA)',
    fields: [
      { name: 'merchant_id', label: 'Merchant ID', secret: false },
      { name: 'merchant_key', label: 'Merchant Key', secret: true },
      { name: 'passphrase', label: 'Passphrase', secret: true, placeholder: 'Your secure passphrase' },
    ],
  },
  {
    kind: 'yoco',
    label: 'Yoco',
    hint: 'SA payments platform',
    fields: [
      { name: 'merchant_key', label: 'Merchant Key', secret: true, placeholder: 'sk_live_…' },
      // Verifies the payment webhooks Yoco sends to this service (given when the webhook is registered).
      { name: 'passphrase', label: 'Webhook Secret', secret: true, placeholder: 'whsec_…' },
    ],
  },
  {
    kind: 'ikhokha',
    label: 'iKhokha',
    hint: 'Card and online payments',
    fields: [
      { name: 'merchant_id', label: 'Merchant ID (Application ID)', secret: false, placeholder: 'your_application_id' },
      { name: 'merchant_key', label: 'Merchant Key (Application Key)', secret: true, placeholder: 'your_application_key' },
    ],
  },
];

export const kindInfo = (kind: string) => GATEWAY_KINDS.find((entry) => entry.kind === kind);

/** What the kind calls its stored second secret: PayFast's passphrase, Yoco's webhook secret. */
export const secondSecretLabel = (kind: string) =>
  kindInfo(kind)?.fields.find((field) => field.name === 'passphrase')?.label ?? 'Passphrase';

export interface GatewayDraft {
  merchant_id: string;
  merchant_key: string;
  passphrase: string;
  is_active: boolean;
  test_mode: boolean;
  is_default: boolean;
}

export const emptyDraft = (): GatewayDraft => ({
  merchant_id: '',
  merchant_key: '',
  passphrase: '',
  is_active: false,
  test_mode: true,
  is_default: false,
});

/** "Acme Payfast": the portfolio's name and the kind. */
export function gatewayName(portfolioName: unknown, kind: string): string {
  const name = String(portfolioName ?? '').trim() || 'Gateway';
  return `${name} ${kind.charAt(0).toUpperCase()}${kind.slice(1)}`;
}

export function createGatewayBody(portfolioName: unknown, kind: GatewayKind, draft: GatewayDraft): Record<string, unknown> {
  const body: Record<string, unknown> = {
    gateway_type: kind,
    gateway_name: gatewayName(portfolioName, kind),
    is_active: draft.is_active,
    test_mode: draft.test_mode,
    is_default: draft.is_default,
  };
  for (const field of kindInfo(kind)?.fields ?? []) {
    const value = draft[field.name].trim();
    if (field.name === 'passphrase' && !value) continue;
    body[field.name] = value;
  }
  return body;
}

/** An edit sends the flags and name, and only the credentials that were typed anew. */
export function updateGatewayBody(kind: string, name: string, draft: GatewayDraft): Record<string, unknown> {
  const body: Record<string, unknown> = {
    gateway_name: name.trim(),
    test_mode: draft.test_mode,
    is_active: draft.is_active,
    is_default: draft.is_default,
  };
  for (const field of kindInfo(kind)?.fields ?? []) {
    const value = draft[field.name].trim();
    if (value) body[field.name] = value;
  }
  return body;
}
