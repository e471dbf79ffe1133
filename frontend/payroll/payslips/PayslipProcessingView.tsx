import { useState } from 'react';
import { errorMessage } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { toast } from '@/core/lib/toast';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, FilterBar, TableHead } from '@/core/ui';
import { Badge, ErrorBanner } from '@/core/ui/Feedback';
import { payslipsApi } from './api';
import {
  dateOf,
  employeeKeyOf,
  employeeName,
  filterPayslips,
  netOf,
  readPagination,
  readPayslipRows,
  runOf,
  sendInSequence,
  wasSent,
  type Payslip,
} from './payslipRules';

export default function PayslipProcessingView() {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const currency = (currentPortfolio as { currency?: string } | null)?.currency || 'ZAR';
  const [filter, setFilter] = useState('');
  const [sending, setSending] = useState<string | null>(null);
  const [sendingAll, setSendingAll] = useState(false);
  const list = useResource(
    portfolioId === undefined
      ? null
      : async () => {
          const reply = await payslipsApi.drafts(portfolioId);
          return { rows: readPayslipRows(reply), pagination: readPagination(reply) };
        },
    [portfolioId],
    { errorMessage: 'Failed to fetch payslip drafts' },
  );
  const rows = filterPayslips(list.data?.rows ?? [], filter);
  const pagination = list.data?.pagination;

  const sendOne = async (row: Payslip) => {
    setSending(String(row.id));
    try {
      const reply = await payslipsApi.send(portfolioId!, String(row.id));
      if (wasSent(reply)) {
        toast({ title: 'Payslip queued', description: `Payslip #${String(row.id)} was queued for sending.` });
        list.reload();
      } else {
        toast({ title: 'Failed to queue payslip', description: 'Please try again later.', variant: 'destructive' });
      }
    } catch (error) {
      toast({ title: 'Failed to queue payslip', description: errorMessage(error, 'Unknown error'), variant: 'destructive' });
    } finally {
      setSending(null);
    }
  };

  const sendAll = async () => {
    setSendingAll(true);
    try {
      const { queued, failed } = await sendInSequence(rows, (row) => payslipsApi.send(portfolioId!, String(row.id)));
      toast({ title: 'Send all complete', description: `${queued} queued, ${failed} failed.` });
    } finally {
      setSendingAll(false);
      list.reload();
    }
  };

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">Process Payslips</h1>
          <p className="text-sm text-muted-foreground">Queue and send pending payslips for this portfolio</p>
          {pagination?.total_pages ? (
            <p className="text-sm text-muted-foreground">
              Page {pagination.current_page} of {pagination.total_pages} • Total {pagination.total}
            </p>
          ) : null}
        </div>
        <Button onClick={sendAll} disabled={sendingAll || list.loading || rows.length === 0}>
          {sendingAll ? ' Sending…' : 'Send All'}
        </Button>
      </div>
      <FilterBar
        search={filter}
        onSearch={setFilter}
        placeholder="Search employee, run, date, amount…"
        label="Search employee, run, date, amount"
      />
      <ErrorBanner message={list.error} />
      <Card>
        <CardContent className="overflow-x-auto p-0">
          <table className="w-full text-sm">
            <TableHead columns={['Employee', 'Run #', 'Payment Date', 'Net', 'Status', 'Actions']} />
            <tbody>
              {list.loading ? (
                <tr>
                  <td colSpan={6} className="px-4 py-4">
                    Loading…
                  </td>
                </tr>
              ) : rows.length === 0 ? (
                <tr>
                  <td colSpan={6} className="px-4 py-4 text-center text-muted-foreground">
                    No pending payslips found
                  </td>
                </tr>
              ) : (
                rows.map((row) => (
                  <tr key={String(row.id)} className="border-t">
                    <td className="px-4 py-3">{employeeName(row) || employeeKeyOf(row)}</td>
                    <td className="px-4 py-3">{runOf(row) || '—'}</td>
                    <td className="px-4 py-3">{formatDate(dateOf(row), dateOf(row) || '—')}</td>
                    <td className="px-4 py-3">{formatMoney(netOf(row), currency)}</td>
                    <td className="px-4 py-3">
                      <Badge>Pending</Badge>
                    </td>
                    <td className="px-4 py-3">
                      <Button
                        size="sm"
                        variant="outline"
                        onClick={() => sendOne(row)}
                        disabled={sending === String(row.id) || sendingAll}
                      >
                        {sending === String(row.id) ? ' Sending…' : 'Send'}
                      </Button>
                    </td>
                  </tr>
                ))
              )}
            </tbody>
          </table>
        </CardContent>
      </Card>
    </div>
  );
}
