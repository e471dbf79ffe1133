import { RefreshCw } from 'lucide-react';
import { formatDateTime } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardHeader, CardTitle, TableHead } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { invoicesApi } from './api';

const text = (value: unknown) => (value === undefined || value === null || value === '' ? '—' : String(value));

/** The invoice's completed gateway payments. */
export default function TransactionsCard({
  portfolioId,
  invoiceId,
  currency,
}: {
  portfolioId: string | number;
  invoiceId: string;
  currency: string;
}) {
  const rows = useResource(() => invoicesApi.transactions(portfolioId, invoiceId), [portfolioId, invoiceId], {
    errorMessage: 'Failed to load invoice transactions',
  });
  const list = rows.data ?? [];
  return (
    <Card>
      <CardHeader className="flex-row items-center justify-between">
        <CardTitle>Invoice Transactions</CardTitle>
        <Button variant="outline" size="sm" onClick={rows.reload} disabled={rows.loading}>
          <RefreshCw className="h-4 w-4" aria-hidden="true" /> Refresh
        </Button>
      </CardHeader>
      <CardContent>
        {rows.loading ? <p className="text-sm text-muted-foreground">Loading transactions…</p> : null}
        <ErrorBanner message={rows.error} />
        {!rows.loading && !rows.error && list.length === 0 ? (
          <p className="text-sm text-muted-foreground">No transactions</p>
        ) : null}
        {list.length > 0 ? (
          <div className="overflow-x-auto">
            <table className="w-full text-sm">
              <TableHead
                columns={['Reference', 'Status', 'Paid At', 'Amount', 'Currency', 'Gateway Ref', 'Created']}
                cellClassName="px-2 py-1"
              />
              <tbody>
                {list.map((row, index) => (
                  <tr key={String(row.id ?? index)} className="border-b border-border">
                    <td className="px-2 py-1">{text(row.transaction_ref ?? row.reference)}</td>
                    <td className="px-2 py-1">{text(row.status)}</td>
                    <td className="px-2 py-1">{formatDateTime(row.paid_at)}</td>
                    <td className="px-2 py-1">
                      {row.amount === undefined || row.amount === null
                        ? '—'
                        : formatMoney(row.amount, String(row.currency || currency))}
                    </td>
                    <td className="px-2 py-1">{text(row.currency || currency)}</td>
                    <td className="px-2 py-1">{text(row.gateway_reference)}</td>
                    <td className="px-2 py-1">{formatDateTime(row.created_at)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        ) : null}
      </CardContent>
    </Card>
  );
}
