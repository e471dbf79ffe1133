// A statement figure's account, opening its transactions report up to the statement's date.
import type { ReactNode } from 'react';
import { Link } from 'react-router';
import { withQuery } from '@/core/api';

/** The report's path; none for computed rows (earlier years' earnings), which have no account. */
export function accountReportPath(id: string | number, range: { from?: string; to?: string } = {}): string | null {
  const text = String(id);
  if (!/^\d+$/.test(text)) return null;
  return withQuery(`/bookkeeping/accounts/${text}/transactions`, { from: range.from || undefined, to: range.to || undefined });
}

export function AccountLink({
  id,
  children,
  from,
  to,
}: {
  id: string | number;
  children: ReactNode;
  from?: string;
  to?: string;
}) {
  const path = accountReportPath(id, { from, to });
  if (!path) return <>{children}</>;
  return (
    <Link className="underline-offset-2 hover:underline" to={path}>
      {children}
    </Link>
  );
}
