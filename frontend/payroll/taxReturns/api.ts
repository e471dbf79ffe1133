// The payroll tax returns: the monthly employer return (list, one month, finalise, payments,
// PDF and CSV) and the half-year or annual reconciliation.
import { http, seg, withQuery } from '@/core/api';
import { replyData, type Emp201Return, type Emp201Summary, type Emp501Reconciliation } from '@/core/api/contract';

type Id = string | number;
const base = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/payroll`;
const returnPath = (portfolioId: Id, period: string) => `${base(portfolioId)}/emp201/${seg(period)}`;

export interface PaymentBody {
  payment_date: string;
  amount: string;
  reference: string;
}

export const taxReturnsApi = {
  list: async (portfolioId: Id): Promise<Emp201Summary[]> =>
    (await replyData('listEmp201Returns', http.request(`${base(portfolioId)}/emp201`), 'Failed to fetch returns')).returns,
  get: async (portfolioId: Id, period: string): Promise<Emp201Return> =>
    (await replyData('getEmp201Return', http.request(returnPath(portfolioId, period)), 'Failed to fetch the return')).return,
  finalise: async (portfolioId: Id, period: string): Promise<Emp201Return> =>
    (
      await replyData(
        'finaliseEmp201Return',
        http.sendJson('POST', `${returnPath(portfolioId, period)}/finalise`, {}),
        'Failed to finalise the return',
      )
    ).return,
  recordPayment: async (portfolioId: Id, period: string, body: PaymentBody): Promise<Emp201Return> =>
    (
      await replyData(
        'recordEmp201Payment',
        http.sendJson('POST', `${returnPath(portfolioId, period)}/payments`, body),
        'Failed to record the payment',
      )
    ).return,
  pdf: (portfolioId: Id, period: string) =>
    http.download(`${returnPath(portfolioId, period)}/pdf`, { headers: { Accept: 'application/pdf' } }),
  csv: (portfolioId: Id, period: string) =>
    http.download(`${returnPath(portfolioId, period)}/csv`, { headers: { Accept: 'text/csv' } }),
  reconciliation: async (portfolioId: Id, kind: 'interim' | 'annual', taxYear: number): Promise<Emp501Reconciliation> =>
    (
      await replyData(
        'getEmp501Reconciliation',
        http.request(withQuery(`${base(portfolioId)}/emp501`, { period: kind, tax_year: taxYear })),
        'Failed to fetch the reconciliation',
      )
    ).reconciliation,
};
