// A portfolio's ledger: accounts, transactions and single postings.
import { http, seg, withQuery } from '@/core/api';
import { isObject, pick, pickArray, pickObject } from '@/core/lib/reply';
import type { LedgerAccount } from './accounts/accountRules';
import type { JournalLine, TransactionRecord } from './transactions/transactionRules';

type Id = string | number;

export interface AccountBody {
  account_code: string;
  account_name: string;
  account_type: string;
  parent_account_id: null;
  description: string;
  is_active: boolean;
}

export interface TransactionQuery {
  page?: number;
  per_page?: number;
  status?: string;
  start_date?: string;
  end_date?: string;
  search?: string;
}

export interface TransactionBody {
  transaction_date: string;
  description: string;
  reference_number?: string;
  new_reference_number?: string;
  source_type?: string;
  source_id?: string;
  status?: string;
  entries: JournalLine[];
  /** The version the change is based on (409 when the transaction changed since). */
  version?: number;
}

const books = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/bookkeeping`;

export const ledgerApi = {
  accounts: (portfolioId: Id) => http.request(`${books(portfolioId)}/accounts`),
  createAccount: (portfolioId: Id, body: AccountBody) => http.sendJson('POST', `${books(portfolioId)}/accounts`, body),
  /** `version` is the one the edited copy was loaded at (409 when the account changed since). */
  updateAccount: (portfolioId: Id, accountId: Id, body: AccountBody & { version?: number }) =>
    http.sendJson('PATCH', `${books(portfolioId)}/accounts/${seg(accountId)}`, body),
  deleteAccount: (portfolioId: Id, accountId: Id) =>
    http.request(`${books(portfolioId)}/accounts/${seg(accountId)}`, { method: 'DELETE' }),
  journalEntries: (portfolioId: Id, page = 1, perPage = 20) =>
    http.request(withQuery(`${books(portfolioId)}/journal-entries`, { page, per_page: perPage })),
  transactions: (portfolioId: Id, query: TransactionQuery, signal?: AbortSignal) =>
    http.request(withQuery(`${books(portfolioId)}/transactions`, { page: 1, per_page: 25, ...query, mode: 'header' }), {
      signal,
    }),
  createTransaction: (portfolioId: Id, body: TransactionBody) =>
    http.sendJson('POST', `${books(portfolioId)}/transactions`, body),
  updateTransaction: (portfolioId: Id, transactionId: Id, body: TransactionBody) =>
    http.sendJson('PATCH', `${books(portfolioId)}/transactions/${seg(transactionId)}`, body),
  transaction: (portfolioId: Id, transactionId: Id) => http.request(`${books(portfolioId)}/transactions/${seg(transactionId)}`),
  /** Posts the entry that undoes the transaction, dated `transaction_date`. */
  reverseTransaction: (portfolioId: Id, transactionId: Id, body: { transaction_date: string; description?: string }) =>
    http.sendJson('POST', `${books(portfolioId)}/transactions/${seg(transactionId)}/reverse`, body),
  closing: (portfolioId: Id) => http.request(`${books(portfolioId)}/closing`),
  /** Only an owner may move the date; `null` opens the books again. */
  setClosing: (portfolioId: Id, body: { closed_through: string | null; version: number }) =>
    http.sendJson('PUT', `${books(portfolioId)}/closing`, body),
  /** The account's postings in the range with a running balance, oldest first. */
  accountTransactions: (portfolioId: Id, accountId: Id, query: { start_date?: string; end_date?: string; page?: number }) =>
    http.request(withQuery(`${books(portfolioId)}/accounts/${seg(accountId)}/transactions`, { per_page: 100, ...query })),
  financialPeriods: (portfolioId: Id) => http.request(`${books(portfolioId)}/financial-periods`),
  /** Posts the year's closing entry into retained earnings and closes the books up to its end. */
  closeYear: (portfolioId: Id, year: number) =>
    http.sendJson('POST', `${books(portfolioId)}/financial-periods/${seg(year)}/close`, {}),
  postOpeningBalances: (portfolioId: Id, body: { transaction_date: string; entries: JournalLine[] }) =>
    http.sendJson('POST', `${books(portfolioId)}/opening-balances`, body),
  updateTransactionByJournalEntryId: (portfolioId: Id, journalEntryId: Id, body: TransactionBody) =>
    http.sendJson('PATCH', `${books(portfolioId)}/transactions/by-id/${seg(journalEntryId)}`, body),
};

export function readAccounts(reply: unknown): LedgerAccount[] {
  return pickArray<LedgerAccount>(reply, 'message.accounts', 'data.accounts', 'accounts');
}

export interface JournalEntry {
  id: number;
  description?: string;
  transaction_date?: string;
  debit_amount?: string | number;
  credit_amount?: string | number;
}

export function readJournalEntries(reply: unknown): JournalEntry[] {
  return pickArray<JournalEntry>(reply, 'message.entries', 'data.entries', 'entries');
}

export interface Paging {
  current_page: number;
  total_pages: number;
  total: number;
}

export function readTransactionPage(reply: unknown): { rows: TransactionRecord[]; paging: Paging } {
  const rows = pickArray<TransactionRecord>(reply, 'message.transactions', 'data.transactions', 'transactions');
  const raw = pickObject(reply, 'message.pagination', 'data.pagination', 'pagination');
  const paging: Paging = {
    current_page: Number(raw?.current_page ?? 1) || 1,
    total_pages: Number(raw?.total_pages ?? 1) || 1,
    total: Number(raw?.total ?? rows.length) || 0,
  };
  return { rows, paging };
}

/** The new transaction's id and line count from a create reply. */
export function readCreated(reply: unknown): { id?: number; lines?: number } {
  const message = isObject(reply) ? reply.message : undefined;
  const id = pick<number>(message, 'transaction_id', 'id');
  const lines = isObject(message) && typeof message.posted_lines === 'number' ? message.posted_lines : undefined;
  return { id: typeof id === 'number' ? id : undefined, lines };
}

export interface BooksClosing {
  closed_through: string | null;
  changed_by: number | null;
  updated_at: string | null;
  version: number;
}

export function readClosing(reply: unknown): BooksClosing {
  const c = pickObject(reply, 'data.closing');
  return {
    closed_through: typeof c?.closed_through === 'string' ? c.closed_through : null,
    changed_by: typeof c?.changed_by === 'number' ? c.changed_by : null,
    updated_at: typeof c?.updated_at === 'string' ? c.updated_at : null,
    version: typeof c?.version === 'number' ? c.version : 1,
  };
}

export function readTransaction(reply: unknown): TransactionRecord | null {
  const t = pickObject(reply, 'data.transaction');
  return t && typeof t.id === 'number' ? (t as unknown as TransactionRecord) : null;
}

export interface PeriodRecord {
  year: number;
  period_name: string;
  start_date: string;
  end_date: string;
  status: string;
}

export function readPeriodList(reply: unknown): PeriodRecord[] {
  return pickArray<PeriodRecord>(reply, 'data.periods');
}

export interface AccountLedgerEntry {
  line_id: number;
  transaction_id: number;
  transaction_date: string;
  description: string;
  reference_number: string;
  source_type: string;
  debit_amount: string;
  credit_amount: string;
  balance: string;
}

export interface AccountLedger {
  account: LedgerAccount | null;
  opening_balance: string;
  closing_balance: string;
  entries: AccountLedgerEntry[];
  paging: Paging;
}

export function readAccountLedger(reply: unknown): AccountLedger {
  const data = pickObject(reply, 'data') ?? {};
  const { paging } = readTransactionPage({ data: { transactions: [], pagination: data.pagination } });
  return {
    account: isObject(data.account) ? (data.account as unknown as LedgerAccount) : null,
    opening_balance: String(data.opening_balance ?? '0.00'),
    closing_balance: String(data.closing_balance ?? '0.00'),
    entries: pickArray<AccountLedgerEntry>(reply, 'data.entries'),
    paging,
  };
}
