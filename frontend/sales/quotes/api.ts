// A portfolio's quotes: list, one quote, its writes, mail, PDF and conversion; the public links.
import { http, seg, withQuery } from '@/core/api';
import { API_BASE_URL } from '@/core/config';
import { isObject, pick, pickArray } from '@/core/lib/reply';
import type { Quote } from './quoteRules';

type Id = string | number;

export interface QuoteQuery {
  page?: number;
  limit?: number;
  status?: string;
  client_id?: Id;
  search?: string;
}

const quotesPath = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/quotes`;
const quotePath = (portfolioId: Id, quoteId: Id) => `${quotesPath(portfolioId)}/${seg(quoteId)}`;
/** The write actions repeat the portfolio as a query key. */
const withPortfolio = (path: string, portfolioId: Id) => withQuery(path, { portfolio_id: portfolioId });

export const quotesApi = {
  list: (portfolioId: Id, query: QuoteQuery = {}) =>
    http.request(
      withQuery(quotesPath(portfolioId), {
        page: query.page ?? 1,
        limit: query.limit ?? 20,
        status: query.status || undefined,
        client_id: query.client_id || undefined,
        search: query.search?.trim() || undefined,
      }),
    ),
  get: (portfolioId: Id, quoteId: Id) => http.request(quotePath(portfolioId, quoteId)),
  create: (portfolioId: Id, body: Record<string, unknown>) =>
    http.sendJson('POST', withPortfolio(quotesPath(portfolioId), portfolioId), body),
  update: (portfolioId: Id, quoteId: Id, body: Record<string, unknown>) =>
    http.sendJson('PATCH', quotePath(portfolioId, quoteId), body),
  remove: (portfolioId: Id, quoteId: Id) => http.request(quotePath(portfolioId, quoteId), { method: 'DELETE' }),
  send: (portfolioId: Id, quoteId: Id) =>
    http.sendJson('POST', withPortfolio(`${quotePath(portfolioId, quoteId)}/send`, portfolioId), {}),
  email: (portfolioId: Id, quoteId: Id) =>
    http.sendJson('POST', withPortfolio(`${quotePath(portfolioId, quoteId)}/email`, portfolioId), {}),
  convert: (portfolioId: Id, quoteId: Id) =>
    http.sendJson('POST', withPortfolio(`${quotePath(portfolioId, quoteId)}/convert-to-invoice`, portfolioId), {}),
  pdf: (portfolioId: Id, quoteId: Id, inline = false) =>
    http.download(withQuery(`${quotePath(portfolioId, quoteId)}/pdf`, { inline: inline ? 1 : undefined }), {
      headers: { Accept: 'application/pdf' },
    }),
};

/** The service's public pages live under /business-api whatever the configured base. */
export function publicServiceBase(apiBase: string = API_BASE_URL): string {
  const base = apiBase.replace(/\/+$/, '');
  return base.includes('/business-api') ? base : `${base}/business-api`;
}

export function getQuoteRespondUrl(token: string, action?: 'accept' | 'decline', apiBase?: string): string {
  const query = new URLSearchParams({ token });
  if (action) query.set('action', action);
  return `${publicServiceBase(apiBase)}/quotes/respond?${query.toString()}`;
}

export function getQuotePdfUrl(token: string, apiBase?: string): string {
  return `${publicServiceBase(apiBase)}/quotes/pdf?${new URLSearchParams({ token }).toString()}`;
}

export interface QuotePage {
  quotes: Quote[];
  total: number;
}

const count = (value: unknown) => {
  const n = Number(value);
  return value !== undefined && value !== null && value !== '' && Number.isFinite(n) ? n : undefined;
};

/** Rows and total of a list reply, along the fallbacks the service has used. */
export function readQuotePage(reply: unknown): QuotePage {
  const message = isObject(reply) && isObject(reply.message) ? reply.message : undefined;
  let quotes = pickArray<Quote>(reply, 'data.quotes', 'data.items', 'data.data');
  if (quotes.length === 0 && message) quotes = pickArray<Quote>(message, 'quotes', 'items');
  const total =
    count(pick(reply, 'data.pagination.total')) ??
    (message ? count(pick(message, 'pagination.total')) : undefined) ??
    count(pick(reply, 'data.total')) ??
    count(pick(reply, 'data.count')) ??
    (message ? (count(message.total) ?? count(message.count)) : undefined) ??
    0;
  return { quotes, total };
}

/** The quote of a get reply: `data`, else `message`, else the reply, and within it `quote`. */
export function readQuote(reply: unknown): Quote | undefined {
  const outer = [pick(reply, 'data'), pick(reply, 'message'), reply].find(isObject);
  if (!outer) return undefined;
  const inner = pick(outer, 'quote');
  return (isObject(inner) ? inner : outer) as Quote;
}

/** The new invoice's id of a conversion reply. */
export function readConvertedInvoiceId(reply: unknown): string | number | undefined {
  const source = [pick(reply, 'data'), pick(reply, 'message')].find(isObject);
  return source ? pick<string | number>(source, 'invoice_id', 'invoice.id') : undefined;
}

/** What the list says after a creation: the reply's own text, else a fixed one. */
export function creationText(reply: unknown): string {
  const message = pick(reply, 'message');
  return typeof message === 'string' && message.trim() !== '' ? message : 'Quote created successfully.';
}
