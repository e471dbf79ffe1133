import { useState } from 'react';
import { Link } from 'react-router';
import { Play, Plus } from 'lucide-react';
import { formatDate } from '@/core/lib/dates';
import { toast } from '@/core/lib/toast';
import { invalidate, useEntity } from '@/core/lib/useEntity';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { Button, Card, CardContent, CardHeader, CardTitle } from '@/core/ui';
import { DataTable, type DataColumn } from '@/core/ui/DataTable';
import { ErrorBanner } from '@/core/ui/Feedback';
import { FREQUENCIES, recurringApi, type RecurringInvoice, type RecurringPass, type RecurringRun } from './api';
import RecurringScheduleDialog from './RecurringScheduleDialog';

const FREQUENCY_LABEL = Object.fromEntries(FREQUENCIES.map((f) => [f.value, f.label]));
const OUTCOME_LABEL: Record<RecurringRun['outcome'], string> = {
  created: 'Draft made',
  to_send: 'Waiting to be mailed',
  sending: 'Mailing',
  sent: 'Issued and mailed',
  send_failed: 'Mail failed',
};

function passMessage(pass: RecurringPass): string {
  const made = `${pass.invoices_made} ${pass.invoices_made === 1 ? 'invoice' : 'invoices'} made`;
  return pass.mail_failed ? `${made}, ${pass.mail_failed} could not be mailed` : made;
}

function History({ schedule }: { schedule: RecurringInvoice }) {
  const { portfolioId, requireId } = usePortfolioScope();
  const [page, setPage] = useState(1);
  const runs = useEntity(
    portfolioId === undefined ? null : ['recurring-invoices', portfolioId, schedule.id, 'runs', page],
    () => recurringApi.history(requireId(), schedule.id, page),
    { errorMessage: 'Failed to load the history' },
  );
  const columns: DataColumn<RecurringRun>[] = [
    { header: 'Due date', cell: (r) => formatDate(r.run_date) },
    {
      header: 'Invoice',
      cell: (r) =>
        r.invoice_id ? (
          <Link className="text-primary underline" to={`/invoice/${r.invoice_id}`}>
            {r.invoice_number}
          </Link>
        ) : (
          r.invoice_number
        ),
    },
    { header: 'Outcome', cell: (r) => OUTCOME_LABEL[r.outcome] ?? r.outcome },
    { header: 'Details', cell: (r) => r.message },
  ];
  return (
    <Card>
      <CardHeader>
        <CardTitle>{`History of ${schedule.name}`}</CardTitle>
      </CardHeader>
      <CardContent>
        <DataTable
          label={`History of ${schedule.name}`}
          columns={columns}
          rows={runs.data?.items ?? []}
          rowKey={(r) => r.id}
          loading={runs.loading}
          error={runs.error}
          empty="No invoice made yet."
          paging={runs.data && { page, totalPages: runs.data.pagination.total_pages, total: runs.data.total, onPage: setPage }}
        />
      </CardContent>
    </Card>
  );
}

export default function RecurringInvoicesView() {
  const { portfolioId, requireId } = usePortfolioScope();
  const [page, setPage] = useState(1);
  const [creating, setCreating] = useState(false);
  const [shown, setShown] = useState<RecurringInvoice | null>(null);
  const list = useEntity(
    portfolioId === undefined ? null : ['recurring-invoices', portfolioId, 'list', page],
    () => recurringApi.list(requireId(), page),
    { errorMessage: 'Failed to load recurring invoices' },
  );
  const toggle = useMutation(
    (s: RecurringInvoice) => recurringApi.setStatus(requireId(), s, s.status === 'active' ? 'paused' : 'active'),
    [requireId],
    { errorMessage: 'Failed to change the schedule' },
  );
  const running = useMutation(() => recurringApi.runNow(requireId()), [requireId], {
    errorMessage: 'Failed to run the schedules',
  });
  const changed = () => {
    if (portfolioId === undefined) return;
    invalidate(['recurring-invoices', portfolioId]);
    invalidate(['invoices', portfolioId]);
  };

  const columns: DataColumn<RecurringInvoice>[] = [
    {
      header: 'Schedule',
      cell: (s) => (
        <Button variant="link" className="h-auto p-0" onClick={() => setShown(s)} aria-label={`History of ${s.name}`}>
          {s.name}
        </Button>
      ),
      sortValue: (s) => s.name,
    },
    { header: 'Client', cell: (s) => s.client_name, sortValue: (s) => s.client_name },
    { header: 'Repeats', cell: (s) => FREQUENCY_LABEL[s.frequency] ?? s.frequency },
    {
      header: 'Next run',
      cell: (s) => (s.next_run_date ? formatDate(s.next_run_date) : '—'),
      sortValue: (s) => s.next_run_date ?? '',
    },
    { header: 'Made', cell: (s) => (s.count ? `${s.run_count} of ${s.count}` : s.run_count) },
    { header: 'Each invoice', cell: (s) => (s.delivery === 'send' ? 'Issued and mailed' : 'Draft') },
    { header: 'Status', cell: (s) => s.status[0].toUpperCase() + s.status.slice(1) },
    {
      header: 'Actions',
      cell: (s) =>
        s.status === 'ended' ? null : (
          <Button
            variant="outline"
            size="sm"
            disabled={toggle.pending}
            onClick={() =>
              void toggle.run(s).then((r) => {
                if (r.ok) changed();
              })
            }
          >
            {s.status === 'active' ? `Pause ${s.name}` : `Resume ${s.name}`}
          </Button>
        ),
    },
  ];

  return (
    <div className="space-y-6">
      <header className="flex flex-wrap items-center gap-4">
        <div className="flex-1">
          <h1 className="text-2xl font-bold">Recurring Invoices</h1>
          <p className="text-muted-foreground">Invoices made on their own, one for each due date.</p>
        </div>
        <Button
          variant="outline"
          disabled={running.pending}
          onClick={() =>
            void running.run().then((r) => {
              if (!r.ok) return;
              toast({ title: passMessage(r.value) });
              changed();
            })
          }
        >
          <Play className="mr-2 h-4 w-4" aria-hidden="true" />
          Run due now
        </Button>
        <Button onClick={() => setCreating(true)}>
          <Plus className="mr-2 h-4 w-4" aria-hidden="true" />
          New recurring invoice
        </Button>
      </header>
      <ErrorBanner message={toggle.error ?? running.error} />
      <DataTable
        label="Recurring invoices"
        columns={columns}
        rows={list.data?.items ?? []}
        rowKey={(s) => s.id}
        loading={list.loading}
        error={list.error}
        empty="No recurring invoices yet."
        paging={list.data && { page, totalPages: list.data.pagination.total_pages, total: list.data.total, onPage: setPage }}
      />
      {shown && <History key={shown.id} schedule={shown} />}
      <RecurringScheduleDialog
        open={creating}
        onClose={() => setCreating(false)}
        onCreated={(pass) => {
          setCreating(false);
          toast({ title: 'Recurring invoice created', description: passMessage(pass) });
          changed();
        }}
      />
    </div>
  );
}
