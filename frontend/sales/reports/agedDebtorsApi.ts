// Aged debtors (open balances by days past the due date), one client's open invoices, and the
// client statements made from the same figures.
import { http, seg, withQuery } from '@/core/api';
import { replyData, type Page, type ReplyData } from '@/core/api/contract';

type Id = string | number;

export type AgedDebtorsReport = ReplyData<'agedDebtors'>['report'];
export type AgedDebtor = AgedDebtorsReport['clients'][number];
export type AgeingBuckets = AgedDebtor['buckets'];
export type OpenItem = ReplyData<'agedDebtorInvoices'>['debtor']['invoices'][number];
export type StatementsSent = ReplyData<'sendStatements'>;
export type StatementType = 'open_item' | 'activity';

/** The buckets in order, with the titles the tables and the CSV show. */
export const BUCKETS: ReadonlyArray<{ key: Exclude<keyof AgeingBuckets, 'total'>; title: string }> = [
  { key: 'current', title: 'Current' },
  { key: 'days_1_30', title: '1–30 days' },
  { key: 'days_31_60', title: '31–60 days' },
  { key: 'days_61_90', title: '61–90 days' },
  { key: 'days_91_120', title: '91–120 days' },
  { key: 'days_over_120', title: '120+ days' },
];

export interface StatementChoice {
  type: StatementType;
  from?: string;
  to: string;
}

const base = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}`;
const statementPath = (portfolioId: Id, clientId: Id) => `${base(portfolioId)}/clients/${seg(clientId)}/statement`;

export const agedDebtorsApi = {
  report: async (portfolioId: Id, asOf: string, page: number, perPage = 50): Promise<AgedDebtorsReport> =>
    (
      await replyData(
        'agedDebtors',
        http.request(withQuery(`${base(portfolioId)}/report/aged-debtors`, { as_of: asOf, page, per_page: perPage })),
        'Failed to load aged debtors',
      )
    ).report,
  invoices: async (portfolioId: Id, clientId: Id, asOf: string, page: number): Promise<Page<OpenItem>> => {
    const { debtor } = await replyData(
      'agedDebtorInvoices',
      http.request(withQuery(`${base(portfolioId)}/report/aged-debtors/${seg(clientId)}`, { as_of: asOf, page, per_page: 20 })),
      'Failed to load the open invoices',
    );
    return { items: debtor.invoices, total: debtor.pagination.total, pagination: debtor.pagination };
  },
  statementPdf: (portfolioId: Id, clientId: Id, choice: StatementChoice): Promise<Blob> =>
    http.download(withQuery(`${statementPath(portfolioId, clientId)}/pdf`, { ...choice })),
  emailStatement: async (portfolioId: Id, clientId: Id, choice: StatementChoice): Promise<string> =>
    (
      await replyData(
        'emailClientStatement',
        http.sendJson('POST', `${statementPath(portfolioId, clientId)}/email`, choice),
        'Failed to send the statement',
      )
    ).to_email,
  sendAll: (portfolioId: Id, choice: StatementChoice): Promise<StatementsSent> =>
    replyData(
      'sendStatements',
      http.sendJson('POST', `${base(portfolioId)}/statements/send`, choice),
      'Failed to send statements',
    ),
};

/** Every debtor over all pages, for the CSV export. */
export async function fetchAllDebtors(portfolioId: Id, asOf: string): Promise<AgedDebtor[]> {
  const all: AgedDebtor[] = [];
  for (let page = 1; page <= 1000; page += 1) {
    const report = await agedDebtorsApi.report(portfolioId, asOf, page, 200);
    all.push(...report.clients);
    if (report.clients.length === 0 || all.length >= report.pagination.total) break;
  }
  return all;
}

/** Header, one line per debtor (amounts as decimal text) and the totals. */
export function debtorRows(debtors: AgedDebtor[], totals: AgeingBuckets): string[][] {
  const amounts = (b: AgeingBuckets) => [...BUCKETS.map(({ key }) => b[key]), b.total];
  return [
    ['Client', 'E-mail', 'Open invoices', ...BUCKETS.map((b) => b.title), 'Total'],
    ...debtors.map((d) => [d.name, d.email, String(d.invoice_count), ...amounts(d.buckets)]),
    ['Total', '', String(debtors.reduce((n, d) => n + d.invoice_count, 0)), ...amounts(totals)],
  ];
}
