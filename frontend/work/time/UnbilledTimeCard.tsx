import { useState } from 'react';
import { Link } from 'react-router';
import { errorMessage } from '@/core/api';
import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { invalidate, useEntity } from '@/core/lib/useEntity';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { toast } from '@/core/lib/toast';
import { Button, Card, CardContent, CardHeader, CardTitle } from '@/core/ui';
import { DataTable, type DataColumn } from '@/core/ui/DataTable';
import { ErrorBanner, SuccessBanner } from '@/core/ui/Feedback';
import { timeApi, type BilledInvoice, type TimeEntry } from '../timeApi';
import { hoursText } from './timesheetRules';

/** Every member's time not yet invoiced; the chosen entries become one draft invoice, once. */
export default function UnbilledTimeCard() {
  const { portfolioId, requireId } = usePortfolioScope();
  const [chosen, setChosen] = useState<Set<number>>(new Set());
  const [problem, setProblem] = useState<string | null>(null);
  const [made, setMade] = useState<BilledInvoice | null>(null);
  const [busy, setBusy] = useState(false);
  const unbilled = useEntity(
    portfolioId === undefined ? null : ['time', portfolioId, 'unbilled'],
    () => timeApi.listEntries(requireId(), { unbilled: true }),
    { errorMessage: 'Failed to load unbilled time' },
  );
  const toggle = (id: number) =>
    setChosen((now) => {
      const next = new Set(now);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });

  const invoice = async () => {
    setProblem(null);
    setBusy(true);
    try {
      const draft = await timeApi.invoiceEntries(requireId(), [...chosen]);
      setMade(draft);
      setChosen(new Set());
      toast({ title: `Draft invoice ${draft.invoice_number} created`, duration: 4000 });
      invalidate(['time', portfolioId ?? '']);
      invalidate(['timesheet', portfolioId ?? '']);
    } catch (error) {
      setProblem(`Failed to invoice the time: ${errorMessage(error, 'please try again.')}`);
      unbilled.reload();
    } finally {
      setBusy(false);
    }
  };

  const columns: DataColumn<TimeEntry>[] = [
    {
      header: 'Choose',
      cell: (e: TimeEntry) => (
        <input
          type="checkbox"
          aria-label={`Invoice ${e.task_title} on ${e.work_date}`}
          checked={chosen.has(e.id)}
          onChange={() => toggle(e.id)}
        />
      ),
    },
    { header: 'Date', cell: (e: TimeEntry) => formatDate(e.work_date), sortValue: (e: TimeEntry) => e.work_date, kind: 'date' },
    { header: 'Client', cell: (e: TimeEntry) => e.client_name || 'No client', kind: 'text' },
    { header: 'Project', cell: (e: TimeEntry) => e.project_name || '—', kind: 'text' },
    { header: 'Task', cell: (e: TimeEntry) => e.task_title, kind: 'text' },
    { header: 'Member', cell: (e: TimeEntry) => e.user_name || '—' },
    { header: 'Hours', cell: (e: TimeEntry) => hoursText(e.seconds), kind: 'amount' },
  ];

  return (
    <Card>
      <CardHeader className="flex flex-row items-center justify-between gap-3">
        <CardTitle>Unbilled time</CardTitle>
        <Button disabled={busy || chosen.size === 0} onClick={() => void invoice()}>
          {busy ? 'Invoicing...' : 'Invoice unbilled time'}
        </Button>
      </CardHeader>
      <CardContent className="space-y-3">
        {problem ? <ErrorBanner message={problem} /> : null}
        {made ? (
          <SuccessBanner
            message={
              <span>
                Draft invoice <Link to={`/invoice/${made.id}`}>{made.invoice_number}</Link> for{' '}
                {formatMoney(made.total_amount, made.currency)} created.
              </span>
            }
          />
        ) : null}
        <DataTable
          label="Unbilled time entries"
          columns={columns}
          rows={unbilled.data ?? []}
          rowKey={(e) => e.id}
          loading={unbilled.loading}
          error={unbilled.error}
          empty="All booked time has been invoiced"
        />
      </CardContent>
    </Card>
  );
}
