import { useState } from 'react';
import { apiClient, errorMessage } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import type { Portfolio } from './portfolioForm';

/**
 * Deletes a portfolio and keeps the session consistent: a deleted current portfolio gives way to
 * the first one left, and deleting the last one ends the session.
 */
export function usePortfolioDeletion(onDeleted: (id: Portfolio['id']) => void, remaining: () => Portfolio[]) {
  const { currentPortfolio, refreshPortfolios, switchPortfolio, forceLogout } = useAuth();
  const [target, setTarget] = useState<Portfolio | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const confirm = async () => {
    if (!target) return;
    setBusy(true);
    setError(null);
    try {
      const reply = await apiClient.deletePortfolio(target.id!);
      if (reply?.success === false) {
        setError('Failed to delete portfolio');
        return;
      }
      const left = remaining().filter((portfolio) => String(portfolio.id) !== String(target.id));
      onDeleted(target.id);
      await refreshPortfolios().catch(() => undefined);
      if (currentPortfolio && String(currentPortfolio.id) === String(target.id)) {
        if (left.length > 0) switchPortfolio({ ...left[0], id: left[0].id! });
        else forceLogout();
      }
      setTarget(null);
    } catch (caught) {
      setError(errorMessage(caught, 'Failed to delete portfolio'));
    } finally {
      setBusy(false);
    }
  };

  return {
    target,
    busy,
    error,
    ask: (portfolio: Portfolio) => {
      setError(null);
      setTarget(portfolio);
    },
    cancel: () => setTarget(null),
    confirm,
  };
}
