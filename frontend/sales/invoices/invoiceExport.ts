// The CSV export of the listed invoices: every page of the current search, not only the one shown.
import type { Page } from '@/core/api/contract';
import { clientDisplayName, statusLabel, type Invoice } from './invoiceRules';

const MAX_PAGES = 1000;

export async function fetchAllInvoices(fetchPage: (page: number) => Promise<Page<Invoice>>): Promise<Invoice[]> {
  const all: Invoice[] = [];
  for (let page = 1; page <= MAX_PAGES; page += 1) {
    const found = await fetchPage(page);
    all.push(...found.items);
    if (found.items.length === 0 || all.length >= found.total) break;
  }
  return all;
}

export const EXPORT_COLUMNS = [
  'Invoice #',
  'Client',
  'Status',
  'Issue Date',
  'Due Date',
  'Currency',
  'Total',
  'Balance Due',
  'Paid At',
];

export function exportRows(invoices: Invoice[], today: string): unknown[][] {
  return [
    EXPORT_COLUMNS,
    ...invoices.map((invoice) => [
      invoice.invoice_number,
      clientDisplayName(invoice),
      statusLabel(invoice, today),
      invoice.issue_date,
      invoice.due_date,
      invoice.currency,
      invoice.total_amount,
      invoice.balance_due,
      invoice.paid_at ?? '',
    ]),
  ];
}
