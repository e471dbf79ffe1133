// Bank accounts, their statement lines and statement imports staged on the service.
import { http, seg, withQuery } from '@/core/api';
import { replyData, type Page, type ReplyData } from '@/core/api/contract';

type Id = string | number;

export type BankAccount = ReplyData<'getBankAccount'>['bank_account'];
export type BankLine = ReplyData<'listBankLines'>['lines'][number];
export type ImportBatch = ReplyData<'getBankImport'>['batch'];
export type ImportRow = ReplyData<'listBankImportRows'>['rows'][number];
export type CommitResult = ReplyData<'commitBankImport'>;
export type BankKind = BankAccount['kind'];

export const BANK_KINDS: { value: BankKind; label: string }[] = [
  { value: 'current', label: 'Current (cheque)' },
  { value: 'savings', label: 'Savings' },
  { value: 'credit_card', label: 'Credit card' },
  { value: 'gateway_clearing', label: 'Payment gateway clearing' },
];

export const LAYOUTS: { value: string; label: string }[] = [
  { value: 'fnb', label: 'FNB' },
  { value: 'absa', label: 'Absa' },
  { value: 'standard_bank', label: 'Standard Bank' },
  { value: 'nedbank', label: 'Nedbank' },
  { value: 'capitec', label: 'Capitec' },
  { value: 'csv', label: 'General CSV' },
  { value: 'ofx', label: 'OFX / QFX' },
  { value: 'qif', label: 'QIF' },
];

/** The fields a statement's columns can fill, in the order the mapping lists them. */
export const ROLES: { value: string; label: string }[] = [
  { value: 'date', label: 'Date' },
  { value: 'description', label: 'Description' },
  { value: 'reference', label: 'Reference' },
  { value: 'amount', label: 'Amount (signed)' },
  { value: 'money_in', label: 'Money in' },
  { value: 'money_out', label: 'Money out' },
  { value: 'fees', label: 'Fees' },
  { value: 'balance', label: 'Balance' },
  { value: 'dr_cr', label: 'Dr/Cr indicator' },
];

export interface BankAccountBody {
  name: string;
  kind: BankKind;
  bank_name: string;
  account_number: string;
  branch_code: string;
  /** Omitted on create: the service makes a ledger account for the bank account. */
  ledger_account_id?: number;
  version?: number;
}

/** How the staged file is read again; each field given replaces what the service detected. */
export interface Reading {
  layout?: string;
  encoding?: string;
  header_row?: number;
  date_order?: string;
  column_mapping?: Record<string, string>;
  bank_account_id?: number;
}

export type RowFilter = '' | 'problems' | 'duplicates' | 'ready';

export interface RowChange {
  id: number;
  accepted?: boolean;
  allocate_account_id?: number | null;
}

const base = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}`;
const importPath = (portfolioId: Id, batchId: Id) => `${base(portfolioId)}/bank-imports/${seg(batchId)}`;

export const bankApi = {
  accounts: async (portfolioId: Id): Promise<BankAccount[]> =>
    (await replyData('listBankAccounts', http.request(`${base(portfolioId)}/bank-accounts`), 'Failed to load the bank accounts'))
      .bank_accounts,
  account: async (portfolioId: Id, accountId: Id): Promise<BankAccount> =>
    (
      await replyData(
        'getBankAccount',
        http.request(`${base(portfolioId)}/bank-accounts/${seg(accountId)}`),
        'Failed to load the bank account',
      )
    ).bank_account,
  create: async (portfolioId: Id, body: BankAccountBody): Promise<BankAccount> =>
    (
      await replyData(
        'createBankAccount',
        http.sendJson('POST', `${base(portfolioId)}/bank-accounts`, body),
        'Failed to add the bank account',
      )
    ).bank_account,
  update: async (portfolioId: Id, accountId: Id, body: BankAccountBody): Promise<BankAccount> =>
    (
      await replyData(
        'updateBankAccount',
        http.sendJson('PATCH', `${base(portfolioId)}/bank-accounts/${seg(accountId)}`, body),
        'Failed to save the bank account',
      )
    ).bank_account,
  lines: async (portfolioId: Id, accountId: Id, status: string, page: number): Promise<Page<BankLine>> => {
    const data = await replyData(
      'listBankLines',
      http.request(
        withQuery(`${base(portfolioId)}/bank-accounts/${seg(accountId)}/lines`, {
          status: status || undefined,
          page,
          per_page: 50,
        }),
      ),
      'Failed to load the statement lines',
    );
    return { items: data.lines, total: data.total, pagination: data.pagination };
  },
  allocate: async (portfolioId: Id, lineId: Id, accountId: number): Promise<BankLine> =>
    (
      await replyData(
        'allocateBankLine',
        http.sendJson('POST', `${base(portfolioId)}/bank-lines/${seg(lineId)}/allocate`, { account_id: accountId }),
        'Failed to allocate the line',
      )
    ).line,
  /** Reverses the line's posting; the line is open to be allocated again. */
  unallocate: async (portfolioId: Id, lineId: Id): Promise<BankLine> =>
    (
      await replyData(
        'unallocateBankLine',
        http.sendJson('POST', `${base(portfolioId)}/bank-lines/${seg(lineId)}/unallocate`, {}),
        'Failed to undo the allocation',
      )
    ).line,
  /** Uploads the file; the service reads and stages it. */
  stage: async (portfolioId: Id, file: File, bankAccountId: number | null): Promise<ImportBatch> => {
    const form = new FormData();
    form.append('file', file, file.name);
    if (bankAccountId !== null) form.append('bank_account_id', String(bankAccountId));
    return (
      await replyData(
        'stageBankImport',
        http.sendForm('POST', `${base(portfolioId)}/bank-imports`, form),
        'Failed to read the statement',
      )
    ).batch;
  },
  batch: async (portfolioId: Id, batchId: Id): Promise<ImportBatch> =>
    (await replyData('getBankImport', http.request(importPath(portfolioId, batchId)), 'Failed to load the import')).batch,
  reread: async (portfolioId: Id, batchId: Id, version: number, reading: Reading): Promise<ImportBatch> =>
    (
      await replyData(
        'rereadBankImport',
        http.sendJson('PATCH', importPath(portfolioId, batchId), { ...reading, version }),
        'Failed to read the statement again',
      )
    ).batch,
  rows: async (portfolioId: Id, batchId: Id, filter: RowFilter, page: number): Promise<Page<ImportRow>> => {
    const data = await replyData(
      'listBankImportRows',
      http.request(withQuery(`${importPath(portfolioId, batchId)}/rows`, { filter: filter || undefined, page, per_page: 50 })),
      'Failed to load the statement lines',
    );
    return { items: data.rows, total: data.total, pagination: data.pagination };
  },
  changeRows: async (portfolioId: Id, batchId: Id, rows: RowChange[]): Promise<ImportBatch> =>
    (
      await replyData(
        'changeBankImportRows',
        http.sendJson('POST', `${importPath(portfolioId, batchId)}/rows`, { rows }),
        'Failed to change the lines',
      )
    ).batch,
  commit: async (portfolioId: Id, batchId: Id, version: number): Promise<CommitResult> =>
    replyData(
      'commitBankImport',
      http.sendJson('POST', `${importPath(portfolioId, batchId)}/commit`, { version }),
      'Failed to import the statement',
    ),
  discard: async (portfolioId: Id, batchId: Id, version: number): Promise<ImportBatch> =>
    (
      await replyData(
        'discardBankImport',
        http.sendJson('POST', `${importPath(portfolioId, batchId)}/discard`, { version }),
        'Failed to discard the import',
      )
    ).batch,
};

export const kindLabel = (kind: string) => BANK_KINDS.find((k) => k.value === kind)?.label ?? kind;
export const layoutLabel = (layout: string) => LAYOUTS.find((l) => l.value === layout)?.label ?? layout;
