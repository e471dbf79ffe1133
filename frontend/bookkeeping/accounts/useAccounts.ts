import { useAuth } from '@/core/auth/AuthState';
import { useResource } from '@/core/lib/useResource';
import { ledgerApi, readAccounts } from '../api';

/** The current portfolio's accounts; a thrown failure becomes `error` with `fallback`. */
export function useAccounts(fallback = 'Failed to fetch accounts') {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  return useResource(
    portfolioId === undefined ? null : async () => readAccounts(await ledgerApi.accounts(portfolioId)),
    [portfolioId],
    {
      errorMessage: fallback,
    },
  );
}
