import type { Portfolio } from './portfolioForm';

/** The currency a portfolio's own figures are in. */
export function portfolioCurrency(portfolio: Portfolio): string {
  return portfolio.currency || portfolio.settings?.currency || 'ZAR';
}
