// Payroll runs of a portfolio: list, create, process.
import { http, seg } from '@/core/api';

type Id = string | number;
const runsPath = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/payroll/runs`;

export const payrollRunsApi = {
  list: (portfolioId: Id) => http.request(runsPath(portfolioId)),
  create: (portfolioId: Id, body: Record<string, unknown>) => http.sendJson('POST', runsPath(portfolioId), body),
  process: (portfolioId: Id, runId: Id) => http.sendJson('POST', `${runsPath(portfolioId)}/${seg(runId)}/process`, {}),
};
