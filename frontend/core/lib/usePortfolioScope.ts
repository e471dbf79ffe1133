// The business a view works in. Views read it here rather than from the session each time, and
// writes take `requireId()` instead of asserting that a business is chosen.
import { useCallback } from 'react';
import { useAuth } from '@/core/auth/AuthState';
import type { Portfolio } from '@/core/auth/types';

export type PortfolioId = Portfolio['id'];

export interface PortfolioScope {
  portfolio: Portfolio | null;
  /** Undefined until a business is chosen: loads wait for it. */
  portfolioId: PortfolioId | undefined;
  /** The chosen business's id; throws (shown where the user acted) when there is none. */
  requireId: () => PortfolioId;
}

export function usePortfolioScope(): PortfolioScope {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const requireId = useCallback(() => {
    if (portfolioId === undefined) throw new Error('Choose a business first.');
    return portfolioId;
  }, [portfolioId]);
  return { portfolio: currentPortfolio, portfolioId, requireId };
}
