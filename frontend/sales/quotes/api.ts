// A portfolio's quotes: list, one quote, its writes, mail, PDF and conversion; the public links.
import { http, seg, withQuery } from '@/core/api';
import { API_BASE_URL } from '@/core/config';
import { replyData, replyOutcome, type Page, type Quote } from '@/core/api/contract';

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
  list: async (portfolioId: Id, query: QuoteQuery = {}): Promise<Page<Quote>> => {
    const path = withQuery(quotesPath(portfolioId), {
      page: query.page ?? 1,
      limit: query.limit ?? 20,
      status: query.status || undefined,
      client_id: query.client_id || undefined,
      search: query.search?.trim() || undefined,
    });
    const data = await replyData('listQuotes', http.request(path), 'Failed to load quotes');
    return { items: data.quotes, total: data.total, pagination: data.pagination };
  },
  get: async (portfolioId: Id, quoteId: Id): Promise<Quote> =>
    (await replyData('getQuote', http.request(quotePath(portfolioId, quoteId)), 'Failed to load quote')).quote,
  create: async (portfolioId: Id, body: Record<string, unknown>): Promise<Quote> =>
    (
      await replyData(
        'createQuote',
        http.sendJson('POST', withPortfolio(quotesPath(portfolioId), portfolioId), body),
        'Failed to create quote',
      )
    ).quote,
  update: async (portfolioId: Id, quoteId: Id, body: Record<string, unknown>): Promise<Quote> =>
    (await replyData('updateQuote', http.sendJson('PATCH', quotePath(portfolioId, quoteId), body), 'Failed to update quote'))
      .quote,
  remove: (portfolioId: Id, quoteId: Id): Promise<string> =>
    replyOutcome(http.request(quotePath(portfolioId, quoteId), { method: 'DELETE' }), 'Failed to delete quote', 'Quote deleted'),
  send: (portfolioId: Id, quoteId: Id): Promise<string> =>
    replyOutcome(
      http.sendJson('POST', withPortfolio(`${quotePath(portfolioId, quoteId)}/send`, portfolioId), {}),
      'Failed to mark quote as sent',
      'Quote marked as sent',
    ),
  email: (portfolioId: Id, quoteId: Id): Promise<string> =>
    replyOutcome(
      http.sendJson('POST', withPortfolio(`${quotePath(portfolioId, quoteId)}/email`, portfolioId), {}),
      'Failed to email quote',
      'Email sent to client',
    ),
  /** The id of the quote's invoice (made now, or by an earlier conversion). */
  convert: async (portfolioId: Id, quoteId: Id): Promise<number> =>
    (
      await replyData(
        'convertQuote',
        http.sendJson('POST', withPortfolio(`${quotePath(portfolioId, quoteId)}/convert-to-invoice`, portfolioId), {}),
        'Failed to convert quote',
      )
    ).invoice_id,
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
