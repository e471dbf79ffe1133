import { useState } from 'react';
import { errorMessage } from '@/core/api/http';
import { formatDate } from '@/core/lib/dates';
import { saveFile } from '@/core/lib/files';
import { formatMoney } from '@/core/lib/money';
import { toast } from '@/core/lib/toast';
import { useEntity } from '@/core/lib/useEntity';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { Button, Field, Input } from '@/core/ui';
import { DataTable, type DataColumn } from '@/core/ui/DataTable';
import { Select } from '@/core/ui/Select';
import { agedDebtorsApi, BUCKETS, type AgedDebtor, type OpenItem, type StatementType } from './agedDebtorsApi';
import { Panel } from './reportCards';

const BUCKET_TITLE = Object.fromEntries(BUCKETS.map((b) => [b.key, b.title]));

const COLUMNS: DataColumn<OpenItem>[] = [
  { header: 'Invoice', cell: (i) => i.invoice_number, sortValue: (i) => i.invoice_number },
  { header: 'Issued', cell: (i) => formatDate(i.issue_date) },
  { header: 'Due', cell: (i) => formatDate(i.due_date), sortValue: (i) => i.due_date },
  { header: 'Days overdue', cell: (i) => i.days_past_due, sortValue: (i) => i.days_past_due },
  { header: 'Bucket', cell: (i) => BUCKET_TITLE[i.bucket] ?? i.bucket },
  { header: 'Total', cell: (i) => formatMoney(i.total_amount, i.currency) },
  { header: 'Balance', cell: (i) => formatMoney(i.balance_due, i.currency), sortValue: (i) => Number(i.balance_due) },
];

/** One debtor's open invoices on the report's date, and their statement as a PDF or by e-mail. */
export default function DebtorInvoicesPanel({ debtor, asOf }: { debtor: AgedDebtor; asOf: string }) {
  const { portfolioId, requireId } = usePortfolioScope();
  const [page, setPage] = useState(1);
  const [type, setType] = useState<StatementType>('open_item');
  const [from, setFrom] = useState(`${asOf.slice(0, 8)}01`);
  const [busy, setBusy] = useState(false);
  const invoices = useEntity(
    portfolioId === undefined ? null : ['aged-debtors', portfolioId, asOf, debtor.client_id, page],
    () => agedDebtorsApi.invoices(requireId(), debtor.client_id, asOf, page),
    { errorMessage: 'Failed to load the open invoices' },
  );
  const choice = type === 'activity' ? { type, from, to: asOf } : { type, to: asOf };

  const act = async (what: string, action: () => Promise<void>) => {
    setBusy(true);
    try {
      await action();
    } catch (caught) {
      toast({ title: what, description: errorMessage(caught, 'Please try again.'), variant: 'destructive' });
    } finally {
      setBusy(false);
    }
  };
  const download = () =>
    act('Failed to download the statement', async () => {
      const blob = await agedDebtorsApi.statementPdf(requireId(), debtor.client_id, choice);
      saveFile(`statement-${debtor.client_id}-${asOf}.pdf`, blob, 'application/pdf');
    });
  const email = () =>
    act('Failed to send the statement', async () => {
      const to = await agedDebtorsApi.emailStatement(requireId(), debtor.client_id, choice);
      toast({ title: `Statement sent to ${to}` });
    });

  return (
    <Panel title={`Open invoices of ${debtor.name}`} description={`Owed on ${formatDate(asOf)}`}>
      <div className="space-y-4">
        <DataTable
          label={`Open invoices of ${debtor.name}`}
          columns={COLUMNS}
          rows={invoices.data?.items ?? []}
          rowKey={(i) => i.invoice_id}
          loading={invoices.loading}
          error={invoices.error}
          empty="No open invoices."
          paging={
            invoices.data && {
              page,
              totalPages: invoices.data.pagination.total_pages,
              total: invoices.data.total,
              onPage: setPage,
            }
          }
        />
        <div className="flex flex-wrap items-end gap-3" role="group" aria-label="Statement">
          <Field label="Statement" htmlFor="statement-type">
            <Select
              id="statement-type"
              value={type}
              onChange={(e) => setType(e.target.value === 'activity' ? 'activity' : 'open_item')}
            >
              <option value="open_item">Open items</option>
              <option value="activity">Activity over a period</option>
            </Select>
          </Field>
          {type === 'activity' && (
            <Field label="From" htmlFor="statement-from">
              <Input id="statement-from" type="date" value={from} max={asOf} onChange={(e) => setFrom(e.target.value)} />
            </Field>
          )}
          <Button variant="outline" onClick={() => void download()} disabled={busy}>
            Statement PDF
          </Button>
          <Button variant="outline" onClick={() => void email()} disabled={busy || !debtor.email}>
            E-mail statement
          </Button>
          {!debtor.email && <span className="text-sm text-muted-foreground">The client has no e-mail address.</span>}
        </div>
      </div>
    </Panel>
  );
}
