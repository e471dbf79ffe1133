// A portfolio's named tax rates (VAT and the like).
import { http, seg, withQuery } from '@/core/api';
import { pickArray } from '@/core/lib/reply';
import type { TaxRate } from './taxRateRules';

type Id = string | number;

export interface TaxRateBody {
  name?: string;
  percentage?: number;
  code?: string;
  is_default?: 0 | 1;
}

// Every tax-rate request repeats the portfolio as `portfolio_id`.
const ratesPath = (portfolioId: Id, rateId?: Id) =>
  withQuery(`/portfolios/${seg(portfolioId)}/tax/rates${rateId === undefined ? '' : `/${seg(rateId)}`}`, {
    portfolio_id: portfolioId,
  });

export const taxRatesApi = {
  list: (portfolioId: Id) => http.request(ratesPath(portfolioId)),
  create: (portfolioId: Id, body: TaxRateBody) => http.sendJson('POST', ratesPath(portfolioId), body),
  update: (portfolioId: Id, rateId: Id, body: TaxRateBody) => http.sendJson('PATCH', ratesPath(portfolioId, rateId), body),
  remove: (portfolioId: Id, rateId: Id) => http.request(ratesPath(portfolioId, rateId), { method: 'DELETE' }),
};

/** The rate list of a `taxRatesApi.list` reply. */
export function readTaxRates(reply: unknown): TaxRate[] {
  return pickArray<TaxRate>(reply, 'data.items', 'message.items', 'items');
}
