// Creating, reading, changing and deleting portfolios and their logo, and their replies.
import { http, seg } from '@/core/api';
import { isObject, pickArray, pickObject } from '@/core/lib/reply';
import type { Portfolio } from './portfolioForm';

type Id = string | number;
type FieldValues = Record<string, string | number | boolean | null | undefined>;

const portfolioPath = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}`;

/** Every field that is not null as a text part, plus the file. */
function multipart(fields: FieldValues, fileField: string, file: Blob): FormData {
  const form = new FormData();
  for (const [key, value] of Object.entries(fields)) {
    if (value !== null && value !== undefined) form.append(key, String(value));
  }
  form.append(fileField, file);
  return form;
}

export const portfoliosApi = {
  list: () => http.request('/portfolios'),
  get: (portfolioId: Id) => http.request(portfolioPath(portfolioId)),
  /** JSON without a logo; multipart (text parts plus `logo`) with one. */
  create: (fields: FieldValues, logo?: Blob | null) =>
    logo ? http.sendForm('POST', '/portfolios', multipart(fields, 'logo', logo)) : http.sendJson('POST', '/portfolios', fields),
  update: (portfolioId: Id, changes: FieldValues) => http.sendJson('PATCH', portfolioPath(portfolioId), changes),
  remove: (portfolioId: Id) => http.request(portfolioPath(portfolioId), { method: 'DELETE' }),
  uploadLogo: (portfolioId: Id, file: Blob) =>
    http.sendForm('POST', `${portfolioPath(portfolioId)}/logo/avatar`, multipart({}, 'avatar', file)),
};

export function readPortfolioList(reply: unknown): Portfolio[] {
  return pickArray<Portfolio>(reply, 'data.portfolios', 'message.portfolios', 'portfolios', '');
}

export function readPortfolio(reply: unknown): Portfolio | undefined {
  return pickObject<Portfolio>(reply, 'data.portfolio', 'message.portfolio', 'portfolio');
}

/**
 * The stored logo path in a logo upload's reply ("/uploads/logos/..."). The reply also carries the
 * served form ("/public/uploads/..."); the stored path is what the portfolio record holds, so the
 * session keeps that one and the address is built from it in one place (publicAssetUrl).
 */
export function readLogoAddress(reply: unknown): string | undefined {
  if (!isObject(reply)) return undefined;
  const result = isObject(reply.data) ? reply.data : isObject(reply.message) ? reply.message : reply;
  for (const holder of [result, reply]) {
    const address = holder.logo_url || holder.public_logo_url;
    if (typeof address === 'string' && address) return address;
  }
  return undefined;
}
