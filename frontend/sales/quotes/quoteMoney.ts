// The currency of the quote list and editor: the portfolio's settings, else its own, else rand.
export function viewCurrency(portfolio: Record<string, unknown> | null | undefined): string {
  const settings =
    portfolio?.settings && typeof portfolio.settings === 'object' ? (portfolio.settings as Record<string, unknown>) : {};
  return String(settings.currency || portfolio?.currency || 'ZAR').toUpperCase();
}
