// Where a ledger transaction comes from, and the page of the document or entry that made it.
import type { TransactionRecord } from './transactionRules';

export interface TransactionSource {
  label: string;
  /** The front-end page of the source; null when the transaction is its own record. */
  path: string | null;
}

type Row = Pick<TransactionRecord, 'source_type' | 'source_id' | 'reference_number'>;

const named = (kind: string, row: Row) => (row.reference_number ? `${kind} ${row.reference_number}` : kind);
const idOf = (row: Row) => encodeURIComponent(String(row.source_id ?? ''));

const SOURCES: Record<string, (row: Row) => TransactionSource> = {
  invoice: (row) => ({ label: named('Invoice', row), path: row.source_id ? `/invoice/${idOf(row)}` : null }),
  opening_receivable: (row) => ({
    label: named('Opening receivable', row),
    path: row.source_id ? `/invoice/${idOf(row)}` : null,
  }),
  payment: (row) => ({ label: named('Payment', row), path: '/billing' }),
  credit: (row) => ({ label: named('Client credit', row), path: '/clients' }),
  credit_note: (row) => ({
    label: row.reference_number ? `Credit note ${row.reference_number}` : 'Credit note',
    path: row.source_id ? `/billing/credit-notes/${idOf(row)}` : null,
  }),
  payroll_run: (row) => ({ label: named('Payroll run', row), path: '/payroll/runs' }),
  payroll_payment: (row) => ({ label: named('Payroll payment', row), path: '/payroll/runs' }),
  opening_balance: () => ({ label: 'Opening balances', path: null }),
  year_end_close: (row) => ({ label: named('Year-end closing', row), path: null }),
  reversal: (row) => ({
    label: `Reversal of transaction ${row.source_id ?? ''}`.trim(),
    path: row.source_id ? `/bookkeeping/transactions/${idOf(row)}` : null,
  }),
  import: () => ({ label: 'Imported', path: null }),
  bank_line: (row) => ({ label: named('Bank statement line', row), path: '/bookkeeping/bank-accounts' }),
};

export function transactionSource(row: Row): TransactionSource {
  const make = SOURCES[String(row.source_type ?? '')];
  return make ? make(row) : { label: 'Manual entry', path: null };
}

/** Changed only through its source: neither edited nor deleted as a ledger transaction. */
export const isFromSource = (row: Pick<TransactionRecord, 'is_source_posting'>) => row.is_source_posting === true;
