// The four portfolio reports, the tax report and where their replies keep the figures.
import { http, seg, withQuery } from '@/core/api';
import { isObject, pick, type Json } from '@/core/lib/reply';

type Id = string | number;

export type ReportPreset = 'last_30d' | 'last_90d' | 'this_month' | 'prev_month' | 'this_year';
export const PRESETS: ReportPreset[] = ['last_30d', 'last_90d', 'this_month', 'prev_month', 'this_year'];

export interface ReportPeriod {
  range?: string;
  from?: string;
  to?: string;
}

/** `?range=…&from=…&to=…` with only the keys that are set; empty when none is. */
export function buildReportQuery(period: ReportPeriod): string {
  const params = new URLSearchParams();
  for (const key of ['range', 'from', 'to'] as const) {
    const value = period[key];
    if (value) params.set(key, value);
  }
  const text = params.toString();
  return text ? `?${text}` : '';
}

/** A preset unless both custom dates are set: then the dates and no preset. */
export function periodQuery(preset: string, from: string, to: string): ReportPeriod {
  return from && to ? { from, to } : { range: preset };
}

export type ReportKind = 'revenue' | 'invoices' | 'clients' | 'services';

const report = (kind: ReportKind) => (portfolioId: Id, period: ReportPeriod) =>
  http.request(`/portfolios/${seg(portfolioId)}/report/${kind}${buildReportQuery(period)}`);

export const reportsApi = {
  getPortfolioReportRevenue: report('revenue'),
  getPortfolioReportInvoices: report('invoices'),
  getPortfolioReportClients: report('clients'),
  getPortfolioReportServices: report('services'),
  taxReport: (portfolioId: Id, start: string, end: string) =>
    http.request(
      withQuery(`/portfolios/${seg(portfolioId)}/tax/report`, {
        portfolio_id: portfolioId,
        start_date: start,
        end_date: end,
        date_field: 'issue_date',
      }),
    ),
};

export const reportLoaders: Record<ReportKind, (portfolioId: Id, period: ReportPeriod) => Promise<unknown>> = {
  revenue: reportsApi.getPortfolioReportRevenue,
  invoices: reportsApi.getPortfolioReportInvoices,
  clients: reportsApi.getPortfolioReportClients,
  services: reportsApi.getPortfolioReportServices,
};

/** `data.report`, else `message.data.report`, else `data`, else `message.data`, else `message`, else the reply. */
export function readReport(reply: unknown): Json {
  const found = pick(reply, 'data.report', 'message.data.report', 'data', 'message.data');
  if (isObject(found)) return found;
  if (isObject(reply) && isObject(reply.message)) return reply.message;
  return isObject(reply) ? reply : {};
}
