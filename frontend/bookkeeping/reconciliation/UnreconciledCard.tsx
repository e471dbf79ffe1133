// The bank account's ledger lines not reconciled as at a date, with their totals, and as CSV.
import { useState } from 'react';
import { formatDate, todayLocal } from '@/core/lib/dates';
import { saveFile } from '@/core/lib/files';
import { formatMoney } from '@/core/lib/money';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Field, Input } from '@/core/ui';
import { DataTable } from '@/core/ui/DataTable';
import { ErrorBanner } from '@/core/ui/Feedback';
import { reconciliationApi, type UnreconciledReport } from './api';

type Item = UnreconciledReport['lines'][number];

export function UnreconciledCard({ accountId }: { accountId: number }) {
  const { portfolioId, requireId } = usePortfolioScope();
  const [asAt, setAsAt] = useState(todayLocal());
  const report = useResource(
    portfolioId === undefined || !asAt ? null : () => reconciliationApi.unreconciled(portfolioId, accountId, asAt),
    [portfolioId, accountId, asAt],
    { errorMessage: 'Failed to load the unreconciled items' },
  );
  const exporting = useMutation(
    async () => saveFile(`unreconciled-${asAt}.csv`, await reconciliationApi.unreconciledCsv(requireId(), accountId, asAt)),
    [portfolioId, accountId, asAt],
    { errorMessage: 'Failed to export the items' },
  );
  const totals = report.data?.totals;
  return (
    <Card>
      <CardHeader>
        <CardTitle>Unreconciled items</CardTitle>
        <CardDescription>Ledger lines of this account up to the date that no finished reconciliation holds.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-3">
        <div className="flex flex-wrap items-end gap-3">
          <Field label="As at" htmlFor="unreconciled-as-at">
            <Input id="unreconciled-as-at" type="date" value={asAt} onChange={(e) => setAsAt(e.target.value)} />
          </Field>
          <Button variant="outline" disabled={exporting.pending || !asAt} onClick={() => void exporting.run()}>
            Export CSV
          </Button>
        </div>
        <ErrorBanner message={exporting.error} />
        <DataTable
          label="Unreconciled items"
          columns={[
            { header: 'Date', cell: (l: Item) => formatDate(l.date) },
            { header: 'Description', cell: (l: Item) => l.description },
            { header: 'Reference', cell: (l: Item) => l.reference || '—' },
            { header: 'Amount', cell: (l: Item) => formatMoney(l.amount), className: 'text-right' },
          ]}
          rows={report.data?.lines ?? []}
          rowKey={(l) => l.id}
          loading={report.loading}
          error={report.error}
          empty="Everything up to this date is reconciled."
        />
        {totals ? (
          <p className="text-sm" data-testid="unreconciled-totals">
            {totals.count} item(s): receipts {formatMoney(totals.receipts)}, payments {formatMoney(totals.payments)}, net{' '}
            {formatMoney(totals.net)}
          </p>
        ) : null}
      </CardContent>
    </Card>
  );
}
