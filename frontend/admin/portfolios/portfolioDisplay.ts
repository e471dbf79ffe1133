import type { Portfolio } from './portfolioForm';

/** "5 Mar 2025" (en-ZA), or empty text without a readable date. */
export function formatDay(value: unknown): string {
  if (!value) return '';
  const date = new Date(String(value));
  return Number.isNaN(date.getTime()) ? '' : date.toLocaleDateString('en-ZA', { day: 'numeric', month: 'short', year: 'numeric' });
}

/** The currency a portfolio's own figures are in. */
export function portfolioCurrency(portfolio: Portfolio): string {
  return portfolio.currency || portfolio.settings?.currency || 'ZAR';
}
