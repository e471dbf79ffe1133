import {
  cloneElement,
  createContext,
  isValidElement,
  useContext,
  useEffect,
  useState,
  type ReactElement,
  type ReactNode,
} from 'react';
import { http, requireSuccess, seg } from '@/core/api';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { answer, readHeld, type HeldPermissions, type PermissionAnswer } from './permissionRules';

const PermissionContext = createContext<HeldPermissions | null>(null);

/** Loads the signed-in member's permissions in the current business, again on every switch. */
export function PermissionProvider({ children }: { children: ReactNode }) {
  const { portfolioId } = usePortfolioScope();
  const [held, setHeld] = useState<{ portfolioId: unknown; value: HeldPermissions | null }>({
    portfolioId: undefined,
    value: null,
  });
  useEffect(() => {
    if (portfolioId === undefined) return;
    const controller = new AbortController();
    http
      .request(`/portfolios/${seg(portfolioId)}/permissions/effective`, { signal: controller.signal })
      .then((reply) => requireSuccess(reply, 'Failed to load permissions'))
      .then(
        (reply) => setHeld({ portfolioId, value: readHeld(reply.data) }),
        () => {
          if (!controller.signal.aborted) setHeld({ portfolioId, value: null });
        },
      );
    return () => controller.abort();
  }, [portfolioId]);
  // Another business's answer never stands for this one.
  const value = held.portfolioId === portfolioId ? held.value : null;
  return <PermissionContext.Provider value={value}>{children}</PermissionContext.Provider>;
}

/** The one permission check of the front end: may the member do `key` ("Invoice.create")? */
export function usePermission(key: string): PermissionAnswer {
  return answer(useContext(PermissionContext), key);
}

interface PermittedProps {
  /** The service's permission key of the action. */
  permission: string;
  /** Hide the control (default), or show it disabled with the reason as its title. */
  whenDenied?: 'hide' | 'disable';
  children: ReactNode;
}

/** Wraps an action's control: shown as it is when the member may do it. */
export function Permitted({ permission, whenDenied = 'hide', children }: PermittedProps) {
  const { allowed, reason } = usePermission(permission);
  if (allowed) return <>{children}</>;
  if (whenDenied === 'hide' || !isValidElement(children)) return null;
  const control = children as ReactElement<{ disabled?: boolean; title?: string }>;
  return cloneElement(control, { disabled: true, title: reason });
}
