// Exports cover every page of the current filter, not just the rows on screen.
import { requireSuccess } from '@/core/api';
import { saveFile, toCsv } from '@/core/lib/files';
import { ledgerApi, readTransactionPage, type TransactionQuery } from '../api';
import { exportRows, type TransactionRecord } from './transactionRules';

const EXPORT_PAGE = 100;

export async function fetchAllTransactions(portfolioId: string | number, query: Omit<TransactionQuery, 'page' | 'per_page'>) {
  const rows: TransactionRecord[] = [];
  for (let page = 1; ; page += 1) {
    const reply = requireSuccess(
      await ledgerApi.transactions(portfolioId, { ...query, page, per_page: EXPORT_PAGE }),
      'Export failed',
    );
    const { rows: found, paging } = readTransactionPage(reply);
    rows.push(...found);
    if (page >= paging.total_pages || found.length === 0) return rows;
  }
}

/** CSV for spreadsheets; the Excel flavour adds a byte-order mark so Excel reads UTF-8. */
export function saveTransactionsCsv(records: readonly TransactionRecord[], forExcel = false): void {
  const text = toCsv(exportRows(records));
  saveFile('transactions.csv', forExcel ? `\uFEFF${text}` : text);
}

const escapeHtml = (value: unknown) =>
  String(value ?? '').replace(
    /[&<>"']/g,
    (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c] ?? c,
  );

export function transactionsPrintPage(records: readonly TransactionRecord[]): string {
  const cells = (values: unknown[], tag: 'td' | 'th') => values.map((v) => `<${tag}>${escapeHtml(v)}</${tag}>`).join('');
  const body = records
    .map(
      (r) =>
        `<tr>${cells([r.transaction_date, r.description, r.reference_number, r.total_debits, r.total_credits, r.status], 'td')}</tr>`,
    )
    .join('');
  return `<!doctype html><html><head><title>Transactions</title><style>body{font-family:Arial;font-size:12px}table{border-collapse:collapse;width:100%}td,th{border:1px solid #ddd;padding:6px;text-align:left}th{background:#f5f5f5}</style></head><body><h1>Transactions</h1><table><thead><tr>${cells(['Date', 'Description', 'Reference', 'Debits', 'Credits', 'Status'], 'th')}</tr></thead><tbody>${body}</tbody></table></body></html>`;
}

/**
 * Opens the printable page and prints it; nothing happens when no window can be opened. The print
 * is started from here: the new window inherits the app's content security policy, which runs no
 * inline script.
 */
export function printTransactions(records: readonly TransactionRecord[]): void {
  const win = window.open('', '_blank');
  if (!win) return;
  win.document.write(transactionsPrintPage(records));
  win.document.close();
  win.focus();
  win.print();
}
