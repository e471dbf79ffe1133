import { useState } from 'react';
import { FileDown, Send } from 'lucide-react';
import { errorMessage } from '@/core/api/http';
import { todayLocal } from '@/core/lib/dates';
import { saveFile, toCsv } from '@/core/lib/files';
import { formatMoney } from '@/core/lib/money';
import { toast } from '@/core/lib/toast';
import { useEntity } from '@/core/lib/useEntity';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { Button, Field, Input } from '@/core/ui';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { DataTable, type DataColumn } from '@/core/ui/DataTable';
import { agedDebtorsApi, BUCKETS, debtorRows, fetchAllDebtors, type AgedDebtor } from './agedDebtorsApi';
import DebtorInvoicesPanel from './DebtorInvoicesPanel';
import { FigureCard } from './reportCards';

export default function AgedDebtorsReportView() {
  const { portfolioId, requireId } = usePortfolioScope();
  const [asOf, setAsOf] = useState(todayLocal);
  const [page, setPage] = useState(1);
  const [open, setOpen] = useState<AgedDebtor | null>(null);
  const [confirming, setConfirming] = useState(false);
  const [exporting, setExporting] = useState(false);
  const report = useEntity(
    portfolioId === undefined || !asOf ? null : ['aged-debtors', portfolioId, asOf, 'page', page],
    () => agedDebtorsApi.report(requireId(), asOf, page),
    { errorMessage: 'Failed to load aged debtors' },
  );
  const sending = useMutation(() => agedDebtorsApi.sendAll(requireId(), { type: 'open_item', to: asOf }), [requireId, asOf], {
    errorMessage: 'Failed to send statements',
  });

  const columns: DataColumn<AgedDebtor>[] = [
    {
      header: 'Client',
      cell: (d) => (
        <Button variant="link" className="h-auto p-0" onClick={() => setOpen(d)} aria-label={`Open invoices of ${d.name}`}>
          {d.name}
        </Button>
      ),
      sortValue: (d) => d.name,
    },
    ...BUCKETS.map(({ key, title }) => ({
      header: title,
      cell: (d: AgedDebtor) => formatMoney(d.buckets[key]),
      sortValue: (d: AgedDebtor) => Number(d.buckets[key]),
    })),
    { header: 'Total', cell: (d) => formatMoney(d.buckets.total), sortValue: (d) => Number(d.buckets.total) },
  ];

  const chooseDate = (value: string) => {
    setAsOf(value);
    setPage(1);
    setOpen(null);
  };
  const exportCsv = async () => {
    if (!report.data) return;
    setExporting(true);
    try {
      const all = await fetchAllDebtors(requireId(), asOf);
      saveFile(`aged-debtors-${asOf}.csv`, toCsv(debtorRows(all, report.data.totals)));
    } catch (caught) {
      toast({ title: 'Export failed', description: errorMessage(caught, 'Please try again.'), variant: 'destructive' });
    } finally {
      setExporting(false);
    }
  };
  const sendAll = async () => {
    const result = await sending.run();
    if (!result.ok) return;
    setConfirming(false);
    const { sent, skipped } = result.value;
    toast({
      title: `${sent.length} ${sent.length === 1 ? 'statement' : 'statements'} sent`,
      description: skipped.length ? `Not sent: ${skipped.map((s) => `${s.name} (${s.reason})`).join(', ')}` : undefined,
    });
  };

  const totals = report.data?.totals;
  return (
    <div className="space-y-6">
      <header className="flex flex-wrap items-end gap-4">
        <div className="flex-1">
          <h1 className="text-2xl font-bold">Aged Debtors</h1>
          <p className="text-muted-foreground">What each client owes, by days past the due date.</p>
        </div>
        <Field label="As at" htmlFor="aged-as-of">
          <Input id="aged-as-of" type="date" value={asOf} onChange={(e) => chooseDate(e.target.value)} />
        </Field>
        <Button variant="outline" onClick={() => void exportCsv()} disabled={!report.data || exporting}>
          <FileDown className="mr-2 h-4 w-4" aria-hidden="true" />
          {exporting ? 'Exporting…' : 'Export CSV'}
        </Button>
        <Button
          onClick={() => {
            sending.reset();
            setConfirming(true);
          }}
          disabled={!report.data || report.data.clients.length === 0}
        >
          <Send className="mr-2 h-4 w-4" aria-hidden="true" />
          Send statements
        </Button>
      </header>
      {totals && (
        <section aria-label="Ageing totals" className="grid gap-4 sm:grid-cols-4 lg:grid-cols-7">
          {BUCKETS.map(({ key, title }) => (
            <FigureCard key={key} title={title} value={formatMoney(totals[key])} hint="" />
          ))}
          <FigureCard title="Total owed" value={formatMoney(totals.total)} hint="" />
        </section>
      )}
      <DataTable
        label="Aged debtors"
        columns={columns}
        rows={report.data?.clients ?? []}
        rowKey={(d) => d.client_id}
        loading={report.loading}
        error={report.error}
        empty="No client owes anything on this date."
        paging={
          report.data && {
            page,
            totalPages: report.data.pagination.total_pages,
            total: report.data.pagination.total,
            onPage: setPage,
          }
        }
      />
      {open && <DebtorInvoicesPanel key={`${open.client_id}-${asOf}`} debtor={open} asOf={asOf} />}
      <ConfirmDialog
        open={confirming}
        title="Send statements"
        text={`Every client owing something on ${asOf} is e-mailed their open-item statement as a PDF.`}
        confirmLabel="Send"
        busyLabel="Sending…"
        busy={sending.pending}
        error={sending.error}
        onConfirm={() => void sendAll()}
        onCancel={() => setConfirming(false)}
      />
    </div>
  );
}
