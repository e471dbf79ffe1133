import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { Pager, TableHead } from '@/core/ui';
import { cn } from '@/core/ui/cn';
import InvoiceRowMenu, { type RowActions } from './InvoiceRowMenu';
import { clientDisplayName, isOverdue, pagerFooter, statusLabel, type Invoice } from './invoiceRules';

const COLUMNS = ['Invoice #', 'Client', 'Status', 'Issue Date', 'Due Date', 'Amount', 'Paid', ''];

/** One service page of invoices; a row click chooses it for the pay panel. */
export default function InvoiceTable({
  invoices,
  total,
  loading,
  searching,
  page,
  perPage,
  selectedId,
  today,
  onPage,
  onSelect,
  actions,
}: {
  invoices: Invoice[];
  total: number;
  loading: boolean;
  searching: boolean;
  page: number;
  perPage: number;
  selectedId: number | undefined;
  today: string;
  onPage: (page: number) => void;
  onSelect: (invoice: Invoice) => void;
  actions: RowActions;
}) {
  const pages = Math.max(1, Math.ceil(total / perPage));
  return (
    <div className="space-y-3 px-6 pb-6">
      <div className="overflow-x-auto">
        <table className="w-full text-sm">
          <TableHead columns={COLUMNS} cellClassName="px-3 py-2" />
          <tbody>
            {invoices.length === 0 ? (
              <tr>
                <td colSpan={COLUMNS.length} className="px-3 py-8 text-center text-muted-foreground">
                  {loading
                    ? 'Loading…'
                    : searching
                      ? 'No invoices found matching your search.'
                      : 'No invoices found. Click "Create Invoice" to get started.'}
                </td>
              </tr>
            ) : (
              invoices.map((invoice) => {
                const overdue = isOverdue(invoice, today);
                return (
                  <tr
                    key={invoice.id}
                    className={cn(
                      'cursor-pointer border-b border-border last:border-0 hover:bg-muted/50',
                      overdue && 'bg-destructive/5',
                      invoice.id === selectedId && 'bg-primary/5',
                    )}
                    onClick={() => onSelect(invoice)}
                  >
                    <td className="px-3 py-2 font-medium">
                      <button type="button" className="hover:underline" onClick={() => onSelect(invoice)}>
                        {invoice.invoice_number}
                      </button>
                    </td>
                    <td className="px-3 py-2">{clientDisplayName(invoice)}</td>
                    <td className={cn('px-3 py-2', overdue && 'font-medium text-destructive')}>{statusLabel(invoice, today)}</td>
                    <td className="px-3 py-2">{formatDate(invoice.issue_date || invoice.created_at)}</td>
                    <td className="px-3 py-2">{formatDate(invoice.due_date)}</td>
                    <td className="px-3 py-2">{formatMoney(invoice.total_amount, invoice.currency)}</td>
                    <td className="px-3 py-2">{invoice.paid_at ? formatDate(invoice.paid_at) : '-'}</td>
                    <td className="px-3 py-2">
                      <InvoiceRowMenu invoice={invoice} actions={actions} />
                    </td>
                  </tr>
                );
              })
            )}
          </tbody>
        </table>
      </div>
      <p className="text-sm text-muted-foreground" data-testid="invoice-footer">
        {pagerFooter(page, perPage, total)}
      </p>
      <Pager page={page} totalPages={pages} total={total} onPage={onPage} disabled={loading} />
    </div>
  );
}
