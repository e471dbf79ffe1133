import { useEffect, useState } from 'react';
import { useLocation } from 'react-router';
import { http, seg } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { pick } from '@/core/lib/reply';

const EVERY_MS = 60_000;

/**
 * How many of the signed-in member's notifications wait unread in the current business: read at
 * sign-in, on every change of view, when the window comes back into focus and once a minute.
 * A failed count shows nothing rather than a wrong number.
 */
export function useUnreadCount(): number | null {
  const { currentPortfolio, user } = useAuth();
  const { pathname } = useLocation();
  const [count, setCount] = useState<number | null>(null);
  const portfolioId = currentPortfolio?.id;
  const userId = user?.id;

  useEffect(() => {
    if (portfolioId === undefined || userId === undefined) return;
    const controller = new AbortController();
    const read = () =>
      http
        .request(`/portfolios/${seg(portfolioId)}/users/${seg(userId)}/notifications/unread-count`, {
          signal: controller.signal,
        })
        .then((reply) => setCount(Number(pick(reply, 'data.count') ?? 0)))
        .catch(() => setCount(null));
    void read();
    const timer = setInterval(() => void read(), EVERY_MS);
    window.addEventListener('focus', read);
    return () => {
      controller.abort();
      clearInterval(timer);
      window.removeEventListener('focus', read);
    };
  }, [portfolioId, userId, pathname]);
  return count;
}
