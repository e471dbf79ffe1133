// Issued payslips: lists, one payslip, its PDF, sending it by e-mail.
import { http, seg, withQuery } from '@/core/api';

type Id = string | number;
const base = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}`;

export const payslipsApi = {
  forEmployee: (portfolioId: Id, employeeKey: Id) => http.request(`${base(portfolioId)}/employees/${seg(employeeKey)}/payslips`),
  list: (portfolioId: Id) => http.request(`${base(portfolioId)}/payslips`),
  drafts: (portfolioId: Id) => http.request(`${base(portfolioId)}/payslips/drafts`),
  get: (portfolioId: Id, payslipId: Id) => http.request(`${base(portfolioId)}/payslips/${seg(payslipId)}`),
  pdf: (portfolioId: Id, payslipId: Id) =>
    http.download(`${base(portfolioId)}/payslips/${seg(payslipId)}/pdf`, { headers: { Accept: 'application/pdf' } }),
  send: (portfolioId: Id, payslipId: Id) =>
    http.sendJson('POST', withQuery(`${base(portfolioId)}/payslips/${seg(payslipId)}/send`, { portfolio_id: portfolioId }), {}),
};
