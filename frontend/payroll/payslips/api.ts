// Issued payslips: lists, one payslip, its PDF, sending it by e-mail.
import { http, seg, withQuery } from '@/core/api';
import { replyData, type Page, type Payslip } from '@/core/api/contract';

type Id = string | number;
const base = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}`;

export const payslipsApi = {
  forEmployee: async (portfolioId: Id, employeeKey: Id): Promise<Page<Payslip>> => {
    const path = `${base(portfolioId)}/employees/${seg(employeeKey)}/payslips`;
    const data = await replyData('listEmployeePayslips', http.request(path), 'Failed to fetch payslips');
    return { items: data.payslips, total: data.total, pagination: data.pagination };
  },
  list: (portfolioId: Id) => http.request(`${base(portfolioId)}/payslips`),
  drafts: (portfolioId: Id) => http.request(`${base(portfolioId)}/payslips/drafts`),
  get: (portfolioId: Id, payslipId: Id) => http.request(`${base(portfolioId)}/payslips/${seg(payslipId)}`),
  pdf: (portfolioId: Id, payslipId: Id) =>
    http.download(`${base(portfolioId)}/payslips/${seg(payslipId)}/pdf`, { headers: { Accept: 'application/pdf' } }),
  /** A payslip already sent is refused (409) unless `resend` says to send it again. */
  send: (portfolioId: Id, payslipId: Id, resend = false) =>
    http.sendJson('POST', withQuery(`${base(portfolioId)}/payslips/${seg(payslipId)}/send`, { portfolio_id: portfolioId }), {
      resend,
    }),
};
