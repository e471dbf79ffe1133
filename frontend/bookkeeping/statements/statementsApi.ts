// Financial statements, their PDFs and e-mails, financial periods, and the posted transactions
// a statement import checks itself against.
import { ApiError, errorMessage, http, seg, withQuery } from '@/core/api';
import { toAmount } from '@/core/lib/money';
import { isObject } from '@/core/lib/reply';
import { readTransactionPage, ledgerApi } from '../api';
import { toCents } from '../transactions/transactionRules';
import type { KnownTransaction } from '../bank/statementImport';

type Id = string | number;
const books = (p: Id) => `/portfolios/${seg(p)}/bookkeeping`;

export type StatementKind = 'balance-sheet' | 'profit-loss' | 'trial-balance';

export interface StatementQuery {
  as_of_date?: string;
  start_date?: string;
  end_date?: string;
  breakdown?: string;
  show?: string;
  inline?: boolean;
}

export interface EmailBody {
  to_email: string;
  to_name?: string;
  as_of_date?: string;
  start_date?: string;
  end_date?: string;
  breakdown?: string;
}

export interface PeriodBody {
  year: number;
  period_name: string;
  start_date: string;
  end_date: string;
}

const PDF_FAILURE: Record<StatementKind, string> = {
  'balance-sheet': 'Failed to download balance sheet PDF',
  'profit-loss': 'Failed to download profit & loss PDF',
  'trial-balance': 'Failed to download trial balance PDF',
};

export const statementsApi = {
  getBalanceSheet: (p: Id, asOf: string) => http.request(withQuery(`${books(p)}/balance-sheet`, { as_of_date: asOf })),
  getProfitLoss: (p: Id, from?: string, to?: string) =>
    http.request(withQuery(`${books(p)}/profit-loss`, from && to ? { start_date: from, end_date: to } : {})),
  getTrialBalance: (p: Id, asOf?: string) =>
    http.request(withQuery(`${books(p)}/trial-balance`, asOf ? { as_of_date: asOf } : {})),
  /** The statement's PDF; a failed status throws the reply text, else "… (status n)". */
  downloadPdf: async (p: Id, kind: StatementKind, query: StatementQuery): Promise<Blob> => {
    const { inline, ...rest } = query;
    const path = withQuery(`${books(p)}/${kind}/pdf`, { portfolio_id: p, ...rest, inline: inline ? 1 : undefined });
    try {
      return await http.download(path, { headers: { Accept: 'application/pdf' } });
    } catch (error) {
      if (!(error instanceof ApiError)) throw error;
      const fallback = `${PDF_FAILURE[kind]} (status ${error.status})`;
      throw new Error(error.body.trim() ? errorMessage(error, fallback) : fallback);
    }
  },
  emailPdf: (p: Id, kind: StatementKind, body: EmailBody) =>
    http.sendJson('POST', withQuery(`${books(p)}/${kind}/email`, { portfolio_id: p }), body),
  listFinancialPeriods: (p: Id) => http.request(`${books(p)}/financial-periods`),
  getFinancialPeriodAvailability: (p: Id, year: number) =>
    http.request(withQuery(`${books(p)}/financial-periods/availability`, { year })),
  upsertFinancialPeriod: (p: Id, body: PeriodBody, method: 'POST' | 'PATCH' = 'POST') =>
    http.sendJson(method, `${books(p)}/financial-periods`, body),
};

/** The statement object of a reply: `message` when an object, else `data`, else the reply. */
export function statementObject(reply: unknown): Record<string, unknown> {
  if (isObject(reply) && isObject(reply.message)) return reply.message;
  if (isObject(reply) && isObject(reply.data)) return reply.data;
  return isObject(reply) ? reply : {};
}

/** Posted transactions dated within [from, to], as the import's duplicate check compares them. */
export async function knownTransactions(p: Id, from: string, to: string): Promise<KnownTransaction[]> {
  const out: KnownTransaction[] = [];
  for (let page = 1, pages = 1; page <= pages && page <= 50; page++) {
    const { rows, paging } = readTransactionPage(
      await ledgerApi.transactions(p, { page, per_page: 100, start_date: from, end_date: to }),
    );
    pages = paging.total_pages;
    for (const row of rows)
      out.push({
        date: row.transaction_date ?? '',
        cents: toCents(String(toAmount(row.total_debits))) ?? 0,
        description: row.description ?? '',
      });
  }
  return out;
}
