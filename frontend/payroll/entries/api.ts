// Overtime and commissions of one employee.
import { http, seg, withQuery } from '@/core/api';

type Id = string | number;
const base = (portfolioId: Id, key: string, kind: 'overtime' | 'commissions') =>
  `/portfolios/${seg(portfolioId)}/employees/${seg(key)}/${kind}`;

export const entriesApi = {
  listOvertime: (portfolioId: Id, key: string, from: string, to: string) =>
    http.request(withQuery(base(portfolioId, key, 'overtime'), { from, to })),
  createOvertime: (portfolioId: Id, key: string, body: Record<string, unknown>) =>
    http.sendJson('POST', base(portfolioId, key, 'overtime'), body),
  updateOvertime: (portfolioId: Id, key: string, id: Id, body: Record<string, unknown>) =>
    http.sendJson('PATCH', `${base(portfolioId, key, 'overtime')}/${seg(id)}`, body),
  approveOvertime: (portfolioId: Id, key: string, id: Id, approved: boolean) =>
    http.sendJson('POST', `${base(portfolioId, key, 'overtime')}/${seg(id)}/approve`, { approved: approved ? 1 : 0 }),
  deleteOvertime: (portfolioId: Id, key: string, id: Id) =>
    http.request(`${base(portfolioId, key, 'overtime')}/${seg(id)}`, { method: 'DELETE' }),

  listCommissions: (portfolioId: Id, key: string, query: Record<string, string | number | undefined>) =>
    http.request(withQuery(base(portfolioId, key, 'commissions'), query)),
  commissionSummary: (portfolioId: Id, key: string, query: Record<string, string | number | undefined>) =>
    http.request(withQuery(`${base(portfolioId, key, 'commissions')}/summary`, query)),
  createCommission: (portfolioId: Id, key: string, body: Record<string, unknown>) =>
    http.sendJson('POST', base(portfolioId, key, 'commissions'), body),
  updateCommission: (portfolioId: Id, key: string, id: Id, body: Record<string, unknown>) =>
    http.sendJson('PATCH', `${base(portfolioId, key, 'commissions')}/${seg(id)}`, body),
  approveCommission: (portfolioId: Id, key: string, id: Id) =>
    http.sendJson('POST', `${base(portfolioId, key, 'commissions')}/${seg(id)}/approve`, {}),
  deleteCommission: (portfolioId: Id, key: string, id: Id) =>
    http.request(`${base(portfolioId, key, 'commissions')}/${seg(id)}`, { method: 'DELETE' }),
};
