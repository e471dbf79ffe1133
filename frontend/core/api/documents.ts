import { seg, withQuery, type HttpClient } from './http';

type Id = string | number;
/** `inline` asks for a document to show rather than save. */
export interface PdfOptions {
  inline?: boolean;
}

/** PDFs rendered by the service, fetched directly as binary data. */
export function documentApi(http: HttpClient) {
  return {
    getPayslipPdf: (portfolioId: Id, payslipId: Id, { inline }: PdfOptions = {}) =>
      http.fetchPdf(`/portfolios/${seg(portfolioId)}/payslips/${seg(payslipId)}/pdf`, 'payslip', inline),
    downloadPolicyPdf: (portfolioId: Id, policyId: Id, { inline }: PdfOptions = {}) =>
      http.fetchPdf(withQuery(`/policies/${seg(policyId)}/pdf`, { portfolio_id: portfolioId }), 'policy', inline),
    downloadWarningPdf: (portfolioId: Id, warningId: Id, { inline }: PdfOptions = {}) =>
      http.fetchPdf(withQuery(`/warnings/${seg(warningId)}/pdf`, { portfolio_id: portfolioId }), 'warning', inline),
    downloadTerminationPdf: (portfolioId: Id, terminationId: Id, { inline }: PdfOptions = {}) =>
      http.fetchPdf(
        withQuery(`/terminations/${seg(terminationId)}/pdf`, { portfolio_id: portfolioId }),
        'termination',
        inline,
      ),
    downloadQuotePdf: (portfolioId: Id, quoteId: Id, { inline }: PdfOptions = {}) =>
      http.fetchPdf(`/portfolios/${seg(portfolioId)}/quotes/${seg(quoteId)}/pdf`, 'quote', inline),
    downloadProfitLossPdf: (
      portfolioId: Id,
      query: { start_date?: string; end_date?: string; period?: string; breakdown?: string; show?: string } & PdfOptions = {},
    ) => {
      const range =
        query.start_date && query.end_date
          ? { start_date: query.start_date, end_date: query.end_date }
          : { period: query.period };
      const path = withQuery(`/portfolios/${seg(portfolioId)}/bookkeeping/profit-loss/pdf`, {
        portfolio_id: portfolioId,
        ...range,
        breakdown: query.breakdown,
        show: query.show,
      });
      return http.fetchPdf(path, 'profit & loss', query.inline);
    },
    downloadBalanceSheetPdf: (portfolioId: Id, query: { as_of_date?: string } & PdfOptions = {}) =>
      http.fetchPdf(
        withQuery(`/portfolios/${seg(portfolioId)}/bookkeeping/balance-sheet/pdf`, {
          portfolio_id: portfolioId,
          as_of_date: query.as_of_date,
        }),
        'balance sheet',
        query.inline,
      ),
    downloadTrialBalancePdf: (portfolioId: Id, query: { as_of_date?: string } & PdfOptions = {}) =>
      http.fetchPdf(
        withQuery(`/portfolios/${seg(portfolioId)}/bookkeeping/trial-balance/pdf`, {
          portfolio_id: portfolioId,
          as_of_date: query.as_of_date,
        }),
        'trial balance',
        query.inline,
      ),
  };
}
