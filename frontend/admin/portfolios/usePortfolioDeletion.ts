import { useState } from 'react';
import { rejectRefusal } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { useMutation } from '@/core/lib/useMutation';
import { portfoliosApi } from './api';
import type { Portfolio } from './portfolioForm';

/**
 * Deletes a portfolio and keeps the session consistent: a deleted current portfolio gives way to
 * the first one left, and deleting the last one ends the session.
 */
export function usePortfolioDeletion(onDeleted: (id: Portfolio['id']) => void, remaining: () => Portfolio[]) {
  const { currentPortfolio, refreshPortfolios, switchPortfolio, forceLogout } = useAuth();
  const [target, setTarget] = useState<Portfolio | null>(null);
  const removal = useMutation(
    async (portfolio: Portfolio) => rejectRefusal(await portfoliosApi.remove(portfolio.id!), 'Failed to delete portfolio'),
    [],
    { errorMessage: 'Failed to delete portfolio' },
  );

  const confirm = async () => {
    if (!target) return;
    const result = await removal.run(target);
    if (!result.ok) return;
    const left = remaining().filter((portfolio) => String(portfolio.id) !== String(target.id));
    onDeleted(target.id);
    await refreshPortfolios().catch(() => undefined);
    if (currentPortfolio && String(currentPortfolio.id) === String(target.id)) {
      if (left.length > 0) switchPortfolio({ ...left[0], id: left[0].id! });
      else forceLogout();
    }
    setTarget(null);
  };

  return {
    target,
    busy: removal.pending,
    error: removal.error,
    ask: (portfolio: Portfolio) => {
      removal.reset();
      setTarget(portfolio);
    },
    cancel: () => setTarget(null),
    confirm,
  };
}
