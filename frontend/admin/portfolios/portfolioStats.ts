// The figures a portfolio record carries for its details view.
import { isObject } from '@/core/lib/reply';
import type { Portfolio } from './portfolioForm';

export interface PortfolioStats {
  client_count: number;
  total_invoices: number;
  total_revenue: string | number;
  pending_amount: string | number;
  overdue_amount: string | number;
  recent_activity: ActivityEntry[];
}

/** One line of a portfolio's recent activity. */
export interface ActivityEntry {
  id?: number | string;
  type?: string;
  reference?: string;
  [field: string]: unknown;
}

export function normaliseStats(record: Portfolio): PortfolioStats {
  const stats = isObject(record.stats) ? record.stats : {};
  return {
    client_count: (stats.client_count as number) ?? 0,
    total_invoices: (stats.total_invoices as number) ?? 0,
    total_revenue: (stats.total_revenue as string) ?? '0.00',
    pending_amount: (stats.pending_amount as string) ?? '0.00',
    overdue_amount: (stats.overdue_amount as string) ?? '0.00',
    recent_activity: Array.isArray(stats.recent_activity) ? stats.recent_activity : [],
  };
}
