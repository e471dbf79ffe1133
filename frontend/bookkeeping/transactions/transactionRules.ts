// Transactions: batch rows and the two lines each becomes, row checks, the journal line editor's
// rule, and export rows. Amounts are whole cents from the moment they are read, so what is
// checked for balance is exactly what is sent.
import { todayLocal } from '@/core/lib/dates';
import { toAmount } from '@/core/lib/money';

export interface JournalLine {
  account_id: number;
  description: string;
  debit_amount: number;
  credit_amount: number;
  /** An input VAT code: the amount includes VAT, which the service splits off to VAT input. */
  vat_code?: string;
}

export interface PostedLine {
  id?: number;
  account_id?: number;
  account_code?: string;
  account_name?: string;
  vat_code?: string;
  is_vat_line?: boolean;
  description?: string;
  debit_amount?: string | number;
  credit_amount?: string | number;
}

export interface TransactionRecord {
  id: number;
  journal_entry_id?: number;
  transaction_date?: string;
  description?: string;
  reference_number?: string;
  total_debits?: string | number;
  total_credits?: string | number;
  posted_lines?: number;
  status?: string;
  is_balanced?: boolean | number;
  source_type?: string;
  source_id?: string;
  lines?: PostedLine[];
  /** A reversing entry: the transaction it undoes; and the entry that undoes this one. */
  reverses_id?: number | null;
  reversed_by_id?: number | null;
  /** Posted by a document or a bookkeeping action: changed only through it, never edited here. */
  is_source_posting?: boolean;
  /** Raised by every save; an update names the one it was based on. */
  version?: number;
}

/** Typed text as whole cents, rounded half away from zero; null when it is not a number. */
export function toCents(text: string | number | undefined | null): number | null {
  const trimmed = String(text ?? '').trim();
  if (trimmed === '' || !/^[+-]?(\d+\.?\d*|\.\d+)$/.test(trimmed)) return null;
  // Shifting the decimal point in the text avoids 1.005 * 100 = 100.49999...
  const shifted = Number(`${trimmed}e2`);
  return Number.isFinite(shifted) ? Math.sign(shifted) * Math.round(Math.abs(shifted)) : null;
}

export const centsToAmount = (cents: number) => cents / 100;
export const twoDecimals = (value: number) => value.toFixed(2);

// ---- batch rows ----

export type BatchType = 'expense' | 'income' | 'transfer';
export type BatchStatus = 'idle' | 'pending' | 'success' | 'error';

export interface BatchRow {
  id: string;
  transaction_date: string;
  description: string;
  reference_number: string;
  transaction_type: BatchType;
  amount: string;
  from_account: string;
  to_account: string;
  category_account: string;
  status: BatchStatus;
  error?: string;
  created_transaction_id?: number;
  created_posted_lines?: number;
}

const newId = () =>
  typeof crypto !== 'undefined' && 'randomUUID' in crypto ? crypto.randomUUID() : `${Date.now()}-${Math.random()}`;

export function newBatchRow(): BatchRow {
  return {
    id: newId(),
    transaction_date: todayLocal(),
    description: '',
    reference_number: '',
    transaction_type: 'expense',
    amount: '',
    from_account: '',
    to_account: '',
    category_account: '',
    status: 'idle',
  };
}

export function duplicateRow(row: BatchRow): BatchRow {
  return {
    ...row,
    id: newId(),
    status: 'idle',
    error: undefined,
    created_transaction_id: undefined,
    created_posted_lines: undefined,
  };
}

/** The first check the row fails, or null when it can be sent. */
export function checkRow(row: BatchRow): string | null {
  if (row.description.trim() === '') return 'Description required';
  const cents = toCents(row.amount);
  if (cents === null || cents <= 0) return 'Amount must be > 0';
  if (row.transaction_type === 'expense' && (!row.from_account || !row.category_account))
    return 'Need paid from & expense category';
  if (row.transaction_type === 'income' && (!row.to_account || !row.category_account)) return 'Need deposit to & income category';
  if (row.transaction_type === 'transfer' && (!row.from_account || !row.to_account || row.from_account === row.to_account))
    return 'Need distinct from/to accounts';
  return null;
}

/** The debit and the credit line a row posts, with its amount rounded to cents. */
export function rowLines(row: BatchRow): JournalLine[] {
  const amount = centsToAmount(toCents(row.amount) ?? 0);
  const [debit, credit] =
    row.transaction_type === 'expense'
      ? [row.category_account, row.from_account]
      : row.transaction_type === 'income'
        ? [row.to_account, row.category_account]
        : [row.to_account, row.from_account];
  return [
    { account_id: Number(debit), description: row.description, debit_amount: amount, credit_amount: 0 },
    { account_id: Number(credit), description: row.description, debit_amount: 0, credit_amount: amount },
  ];
}

export function rowBody(row: BatchRow) {
  return {
    transaction_date: row.transaction_date,
    description: row.description,
    reference_number: row.reference_number || '',
    status: 'allocated',
    entries: rowLines(row),
  };
}

/** Rows a submit sends: every row not yet posted, so nothing is entered twice. */
export const rowsToSubmit = (rows: readonly BatchRow[]) => rows.filter((row) => row.status !== 'success');

/**
 * The batch's totals by direction, in cents: money received (income), money paid out (expenses)
 * and money moved between the business's own accounts (transfers), never added together.
 */
export function batchTotals(rows: readonly BatchRow[]): { moneyIn: number; moneyOut: number; transfers: number } {
  const totals = { moneyIn: 0, moneyOut: 0, transfers: 0 };
  for (const row of rows) {
    const cents = Math.max(0, toCents(row.amount) ?? 0);
    if (row.transaction_type === 'income') totals.moneyIn += cents;
    else if (row.transaction_type === 'expense') totals.moneyOut += cents;
    else totals.transfers += cents;
  }
  return totals;
}

// ---- journal line editor ----

export interface EditorLine {
  key: string;
  account_id: string;
  description: string;
  debit: string;
  credit: string;
  vat_code?: string;
}

export const emptyEditorLine = (): EditorLine => ({
  key: newId(),
  account_id: '',
  description: '',
  debit: '',
  credit: '',
  vat_code: '',
});

/**
 * The editor's lines for a posted transaction; two empty lines when it has none. A line split by
 * its VAT code shows its VAT-inclusive amount again, without the VAT line the service split off.
 */
export function editorLinesFrom(lines: readonly PostedLine[] | undefined): EditorLine[] {
  if (!lines || lines.length === 0) return [emptyEditorLine(), emptyEditorLine()];
  return lines.flatMap((line, i) => {
    if (line.is_vat_line) return [];
    const vat = line.vat_code && lines[i + 1]?.is_vat_line ? lines[i + 1] : undefined;
    const debit = toCents(toAmount(line.debit_amount) + toAmount(vat?.debit_amount)) ?? 0;
    const credit = toCents(toAmount(line.credit_amount) + toAmount(vat?.credit_amount)) ?? 0;
    return [
      {
        key: newId(),
        account_id: line.account_id === undefined ? '' : String(line.account_id),
        description: line.description ?? '',
        debit: debit > 0 ? String(centsToAmount(debit)) : '',
        credit: credit > 0 ? String(centsToAmount(credit)) : '',
        vat_code: line.vat_code ?? '',
      },
    ];
  });
}

const lineCents = (line: EditorLine) => ({
  debit: Math.max(0, toCents(line.debit) ?? 0),
  credit: Math.max(0, toCents(line.credit) ?? 0),
});

/** Lines with an account and an amount: exactly what a save sends. */
export function sentLines(lines: readonly EditorLine[]): JournalLine[] {
  return lines
    .filter((line) => {
      const { debit, credit } = lineCents(line);
      return line.account_id !== '' && (debit > 0 || credit > 0);
    })
    .map((line) => {
      const { debit, credit } = lineCents(line);
      return {
        account_id: Number(line.account_id),
        description: line.description,
        debit_amount: centsToAmount(debit),
        credit_amount: centsToAmount(credit),
        ...(line.vat_code ? { vat_code: line.vat_code } : {}),
      };
    });
}

/** Totals over the lines that would be sent, in cents. */
export function editorTotals(lines: readonly EditorLine[]) {
  const sent = sentLines(lines);
  const debits = sent.reduce((sum, l) => sum + Math.round(l.debit_amount * 100), 0);
  const credits = sent.reduce((sum, l) => sum + Math.round(l.credit_amount * 100), 0);
  return { debits, credits, difference: debits - credits, count: sent.length };
}

/**
 * The first failed check of a save, or null. The inline editor tests a line with both sides
 * before the balance, the dialog after it.
 */
export function checkEditor(
  header: { date: string; description: string },
  lines: readonly EditorLine[],
  order: 'inline' | 'dialog' = 'inline',
): string | null {
  if (!header.date) return 'Date required';
  if (header.description.trim() === '') return 'Description required';
  const sent = sentLines(lines);
  if (sent.length < 2) return 'At least two lines with amounts are required';
  const bothSides = sent.some((l) => l.debit_amount > 0 && l.credit_amount > 0)
    ? 'A line cannot have both debit and credit'
    : null;
  const totals = editorTotals(lines);
  const unbalanced = totals.difference !== 0 ? 'Debits and credits must balance' : null;
  return order === 'inline' ? (bothSides ?? unbalanced) : (unbalanced ?? bothSides);
}

// ---- lists and export ----

export const isBalanced = (record: TransactionRecord) => record.is_balanced === true || record.is_balanced === 1;

export const EXPORT_HEADER = ['ID', 'Date', 'Description', 'Reference', 'Debits', 'Credits', 'Status', 'Lines'];

export function exportRows(records: readonly TransactionRecord[]): unknown[][] {
  return [
    EXPORT_HEADER,
    ...records.map((r) => [
      r.id,
      r.transaction_date ?? '',
      r.description ?? '',
      r.reference_number ?? '',
      r.total_debits ?? '',
      r.total_credits ?? '',
      r.status ?? '',
      r.posted_lines ?? '',
    ]),
  ];
}
