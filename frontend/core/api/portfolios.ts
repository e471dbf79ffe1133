import type { HttpClient } from './http';

/** Businesses the user belongs to. */
export function portfolioApi(http: HttpClient) {
  return {
    getPortfolios: () => http.request('/portfolios'),
  };
}
