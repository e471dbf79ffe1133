// The dashboard's one service operation and where its reply keeps the overview.
import { http, seg, withQuery } from '@/core/api';
import { isObject, type Json } from '@/core/lib/reply';

export const dashboardApi = {
  getDashboardOverview: (portfolioId: string | number) =>
    http.request(withQuery(`/portfolios/${seg(portfolioId)}/dashboard/overview`, { portfolio_id: portfolioId })),
};

/** `message` when it is an object, else `data`, else the reply; within it `dashboard` when present. */
export function readOverview(reply: unknown): Json {
  const r = isObject(reply) ? reply : {};
  const outer = isObject(r.message) ? r.message : isObject(r.data) ? r.data : r;
  return isObject(outer.dashboard) ? outer.dashboard : outer;
}
