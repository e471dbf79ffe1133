// Pay item types and their assignments to employees.
import { http, seg, withQuery } from '@/core/api';

type Id = string | number;
export type ItemKind = 'deductions' | 'allowances';

const typesPath = (portfolioId: Id, kind: ItemKind) => `/portfolios/${seg(portfolioId)}/${kind}/types`;
const employeePath = (portfolioId: Id, key: string) => `/portfolios/${seg(portfolioId)}/employees/${seg(key)}`;
const contributionPath = (path: string, portfolioId: Id, query: Record<string, string | number | undefined> = {}) =>
  withQuery(`/employer-contributions${path}`, { portfolio_id: portfolioId, ...query });

export const payItemsApi = {
  listTypes: (portfolioId: Id, kind: ItemKind) => http.request(typesPath(portfolioId, kind)),
  createType: (portfolioId: Id, kind: ItemKind, body: Record<string, unknown>) =>
    http.sendJson('POST', typesPath(portfolioId, kind), body),
  updateType: (portfolioId: Id, kind: ItemKind, typeId: Id, body: Record<string, unknown>) =>
    http.sendJson('PATCH', `${typesPath(portfolioId, kind)}/${seg(typeId)}`, body),
  deleteType: (portfolioId: Id, kind: ItemKind, typeId: Id) =>
    http.request(`${typesPath(portfolioId, kind)}/${seg(typeId)}`, { method: 'DELETE' }),

  listAssigned: (portfolioId: Id, kind: ItemKind, key: string) => http.request(`${employeePath(portfolioId, key)}/${kind}`),
  createDeduction: (portfolioId: Id, key: string, body: Record<string, unknown>) =>
    http.sendJson('POST', `${employeePath(portfolioId, key)}/deductions`, body),
  /** Changes one assigned deduction; the portfolio is repeated so the service need not look it up. */
  patchDeduction: (portfolioId: Id, key: string, body: Record<string, unknown>) =>
    http.sendJson('PATCH', withQuery(`/employees/${seg(key)}/deductions`, { portfolio_id: portfolioId }), body),
  deleteDeduction: (portfolioId: Id, key: string, typeId: Id) =>
    http.request(`${employeePath(portfolioId, key)}/deductions/${seg(typeId)}`, { method: 'DELETE' }),
  upsertAllowance: (portfolioId: Id, key: string, body: Record<string, unknown>) =>
    http.sendJson('POST', withQuery(`/employees/${seg(key)}/allowances`, { portfolio_id: portfolioId }), body),
  /** Replaces the employee's whole allowance set in one request (one transaction). */
  replaceAllowances: (portfolioId: Id, key: string, items: Array<Record<string, unknown>>) =>
    http.sendJson('PATCH', `${employeePath(portfolioId, key)}/allowances`, { items }),

  listContributionTypes: (portfolioId: Id, page = 1, limit = 50, search?: string) =>
    http.request(contributionPath('/types', portfolioId, { page, limit, search: search || undefined })),
  createContributionType: (portfolioId: Id, body: Record<string, unknown>) =>
    http.sendJson('POST', contributionPath('/types', portfolioId), body),
  updateContributionType: (portfolioId: Id, typeId: Id, body: Record<string, unknown>) =>
    http.sendJson('PUT', contributionPath(`/types/${seg(typeId)}`, portfolioId), body),
  deleteContributionType: (portfolioId: Id, typeId: Id) =>
    http.request(contributionPath(`/types/${seg(typeId)}`, portfolioId), { method: 'DELETE' }),
  employeeContributions: (portfolioId: Id, employeeRecordId: Id) =>
    http.request(contributionPath(`/employee/${seg(employeeRecordId)}`, portfolioId)),
  assignContribution: (portfolioId: Id, body: Record<string, unknown>) =>
    http.sendJson('POST', contributionPath('/assign', portfolioId), body),
  unassignContribution: (portfolioId: Id, body: Record<string, unknown>) =>
    http.sendJson('POST', contributionPath('/unassign', portfolioId), body),
};
