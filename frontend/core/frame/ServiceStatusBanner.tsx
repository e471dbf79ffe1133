import { useCallback, useEffect, useRef, useState } from 'react';
import { API_BASE_URL } from '@/core/config';
import { Button } from '@/core/ui';

/** How long to wait between checks while the service cannot be reached, growing up to the last. */
export const RETRY_DELAYS_MS = [2000, 4000, 8000, 15000];

/** Whether the business service answers its health check (any 2xx). */
export async function serviceReachable(base: string = API_BASE_URL, fetcher: typeof fetch = fetch): Promise<boolean> {
  try {
    const reply = await fetcher(`${base.replace(/\/+$/, '')}/health`, { cache: 'no-store' });
    return reply.ok;
  } catch {
    return false;
  }
}

/**
 * A banner over every view while the business service cannot be reached: checked at start, then
 * again by itself (and on "Retry now") until it answers. Without it a stopped service looks like an
 * empty business ("Total Clients 0") or a wrong password.
 */
export function ServiceStatusBanner({ base = API_BASE_URL }: { base?: string }) {
  const [down, setDown] = useState(false);
  const [checking, setChecking] = useState(false);
  const attempt = useRef(0);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const alive = useRef(true);

  const check = useCallback(async () => {
    clearTimeout(timer.current);
    setChecking(true);
    const reachable = await serviceReachable(base);
    if (!alive.current) return;
    setChecking(false);
    setDown(!reachable);
    if (reachable) {
      attempt.current = 0;
      return;
    }
    const delay = RETRY_DELAYS_MS[Math.min(attempt.current, RETRY_DELAYS_MS.length - 1)];
    attempt.current += 1;
    timer.current = setTimeout(() => void check(), delay);
  }, [base]);

  useEffect(() => {
    alive.current = true;
    void check();
    const again = () => void check();
    window.addEventListener('online', again);
    return () => {
      alive.current = false;
      clearTimeout(timer.current);
      window.removeEventListener('online', again);
    };
  }, [check]);

  if (!down) return null;
  return (
    <div
      role="alert"
      data-testid="service-status-banner"
      className="fixed inset-x-0 top-0 z-[100] flex flex-wrap items-center justify-center gap-3 border-b border-amber-300 bg-amber-50 px-4 py-2 text-sm text-amber-950"
    >
      <span>Vessra cannot reach its service. Your data is safe; it reconnects by itself.</span>
      <Button size="sm" variant="outline" onClick={() => void check()} disabled={checking}>
        {checking ? 'Checking…' : 'Retry now'}
      </Button>
    </div>
  );
}
