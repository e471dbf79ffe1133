// Payment gateways, payment sessions, and the token-scoped public invoice operations.
import { http, seg, withQuery, type RequestOptions } from '@/core/api';
import { isObject, pickArray, pickObject } from '@/core/lib/reply';
import type { Gateway } from './paymentRules';

type Id = string | number;

export interface SessionBody {
  gateway_id?: number;
  gateway_type?: string;
  amount?: string | number;
  item_name?: string;
}

const gatewaysPath = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/payment-gateways`;
const invoicePath = (portfolioId: Id, invoiceId: Id) => `/portfolios/${seg(portfolioId)}/invoices/${seg(invoiceId)}`;

/**
 * A payer on the public page is nobody's session: no stored token is sent, and a 401 is an
 * ordinary failure instead of signing out whoever else uses this browser.
 */
const ANONYMOUS: RequestOptions = { headers: { Authorization: '' }, noRenewal: true };

export const gatewaysApi = {
  list: (portfolioId: Id) => http.request(gatewaysPath(portfolioId)),
  create: (portfolioId: Id, body: Record<string, unknown>) => http.sendJson('POST', gatewaysPath(portfolioId), body),
  update: (portfolioId: Id, gatewayId: Id, body: Record<string, unknown>) =>
    http.sendJson('POST', `${gatewaysPath(portfolioId)}/${seg(gatewayId)}`, body),
  testConnection: (portfolioId: Id, gatewayId: Id) =>
    http.sendJson('POST', `${gatewaysPath(portfolioId)}/${seg(gatewayId)}/test-connection`, {}),
  remove: (portfolioId: Id, gatewayId: Id) =>
    http.request(`${gatewaysPath(portfolioId)}/${seg(gatewayId)}`, { method: 'DELETE' }),
  forInvoice: (portfolioId: Id, invoiceId: Id) => http.request(`${invoicePath(portfolioId, invoiceId)}/payment-gateways`),
  session: (portfolioId: Id, invoiceId: Id, body: SessionBody) =>
    http.sendJson('POST', `${invoicePath(portfolioId, invoiceId)}/payment-session`, body),
};

/** The one address the outside world reaches this service at (payment notices, client links). */
export interface PublicAddress {
  public_url: string;
  is_loopback: boolean;
  payment_notify_url: string;
  yoco_webhook_url: string;
  ikhokha_callback_url: string;
}

export const serviceApi = {
  publicAddress: () => http.request('/service/public-address'),
};

export function readPublicAddress(reply: unknown): PublicAddress | null {
  const data = pickObject<Record<string, unknown>>(reply, 'data');
  if (!data || typeof data.public_url !== 'string') return null;
  return {
    public_url: data.public_url,
    is_loopback: data.is_loopback === true,
    payment_notify_url: typeof data.payment_notify_url === 'string' ? data.payment_notify_url : '',
    yoco_webhook_url: typeof data.yoco_webhook_url === 'string' ? data.yoco_webhook_url : '',
    ikhokha_callback_url: typeof data.ikhokha_callback_url === 'string' ? data.ikhokha_callback_url : '',
  };
}

export const publicInvoiceApi = {
  details: (token: string) => http.request(withQuery('/public/invoices/details', { token }), ANONYMOUS),
  session: (token: string, body: SessionBody) =>
    http.request(withQuery('/public/invoices/payment-session', { token }), {
      ...ANONYMOUS,
      method: 'POST',
      body: JSON.stringify(body),
    }),
  pdf: (token: string) => http.download(withQuery('/public/invoices/pdf', { token }), ANONYMOUS),
};

export function readGateways(reply: unknown): Gateway[] {
  if (isObject(reply) && Array.isArray(reply.data)) return reply.data as Gateway[];
  return pickArray<Gateway>(reply, 'data.gateways', 'gateways');
}

export interface PublicDetails {
  portfolio: Record<string, unknown>;
  invoice: Record<string, unknown>;
  gateways: Gateway[];
}

export function readPublicDetails(reply: unknown): PublicDetails {
  const holder = isObject(reply) && isObject(reply.data) ? reply.data : isObject(reply) ? reply : {};
  return {
    portfolio: isObject(holder.portfolio) ? holder.portfolio : {},
    invoice: isObject(holder.invoice) ? holder.invoice : {},
    gateways: pickArray<Gateway>(holder, 'gateways'),
  };
}
