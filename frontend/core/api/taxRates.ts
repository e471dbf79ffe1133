import { seg, withQuery, type HttpClient } from './http';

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

/** A portfolio's named tax rates (VAT and the like). */
export function taxRateApi(http: HttpClient) {
  return {
    getTaxRates: (portfolioId: Id) => http.request(ratesPath(portfolioId)),
    createTaxRate: (portfolioId: Id, body: TaxRateBody) => http.sendJson('POST', ratesPath(portfolioId), body),
    updateTaxRate: (portfolioId: Id, rateId: Id, body: TaxRateBody) =>
      http.sendJson('PATCH', ratesPath(portfolioId, rateId), body),
    deleteTaxRate: (portfolioId: Id, rateId: Id) => http.request(ratesPath(portfolioId, rateId), { method: 'DELETE' }),
  };
}
