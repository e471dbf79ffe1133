// Where the portfolio operations put their payloads, read along fixed fallback chains.
import { isObject, pickArray, pickObject } from '@/core/lib/reply';
import type { Portfolio } from './portfolioForm';

export function readPortfolioList(reply: unknown): Portfolio[] {
  return pickArray<Portfolio>(reply, 'data.portfolios', 'message.portfolios', 'portfolios', '');
}

export function readPortfolio(reply: unknown): Portfolio | undefined {
  return pickObject<Portfolio>(reply, 'data.portfolio', 'message.portfolio', 'portfolio');
}

/** The stored logo address in a logo upload's reply. */
export function readLogoAddress(reply: unknown): string | undefined {
  if (!isObject(reply)) return undefined;
  const result = isObject(reply.data) ? reply.data : isObject(reply.message) ? reply.message : reply;
  for (const holder of [result, reply]) {
    const address = holder.public_logo_url || holder.logo_url;
    if (typeof address === 'string' && address) return address;
  }
  return undefined;
}

export interface PortfolioStats {
  client_count: number;
  total_invoices: number;
  total_revenue: string | number;
  pending_amount: string | number;
  overdue_amount: string | number;
  recent_activity: Array<Record<string, any>>;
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
