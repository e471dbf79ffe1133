// Leave types, accrual, and an employee's leave. The portfolio is always named, so an employee
// number used by two businesses the user belongs to is never ambiguous.
import { http, seg, withQuery } from '@/core/api';

type Id = string | number;

export const leaveApi = {
  listTypes: (portfolioId: Id, page?: number, limit?: number) =>
    http.request(withQuery('/leave/types', { portfolio_id: portfolioId, page, limit })),
  createType: (portfolioId: Id, body: Record<string, unknown>) =>
    http.sendJson('POST', withQuery('/leave/types', { portfolio_id: portfolioId }), body),
  updateType: (portfolioId: Id, id: Id, body: Record<string, unknown>) =>
    http.sendJson('PATCH', withQuery(`/leave/types/${seg(id)}`, { portfolio_id: portfolioId }), body),
  deleteType: (portfolioId: Id, id: Id) =>
    http.request(withQuery(`/leave/types/${seg(id)}`, { portfolio_id: portfolioId }), { method: 'DELETE' }),
  summary: (portfolioId: Id, key: string) =>
    http.request(withQuery(`/employees/${seg(key)}/leave/summary`, { portfolio_id: portfolioId })),
  requests: (portfolioId: Id, key: string) =>
    http.request(withQuery(`/employees/${seg(key)}/leave/requests`, { portfolio_id: portfolioId })),
  createRequest: (portfolioId: Id, key: string, body: Record<string, unknown>) =>
    http.sendJson('POST', withQuery(`/employees/${seg(key)}/leave/requests`, { portfolio_id: portfolioId }), body),
  /** Approving beyond the balance is refused (409, errors.beyond_balance) unless `beyondBalance` confirms it. */
  decide: (portfolioId: Id, requestId: Id, action: 'approve' | 'reject' | 'cancel', beyondBalance = false) =>
    http.sendJson(
      'POST',
      `/portfolios/${seg(portfolioId)}/leave/requests/${seg(requestId)}/${action}`,
      beyondBalance ? { beyond_balance_confirmed: true } : {},
    ),
};
