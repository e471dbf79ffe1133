// A statement imported through the service: the file is uploaded and read there, its lines
// previewed by pages with their problems and duplicates, and committed once to the bank account.
import { useState } from 'react';
import { Link, useSearchParams } from 'react-router';
import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardHeader, CardTitle, Field, Input, Spinner } from '@/core/ui';
import { DataTable, type DataColumn } from '@/core/ui/DataTable';
import { Badge, ErrorBanner, SuccessBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { useAccounts } from '../accounts/useAccounts';
import { ImportReadingCard } from './ImportReadingCard';
import {
  bankApi,
  layoutLabel,
  type CommitResult,
  type ImportBatch,
  type ImportRow,
  type Reading,
  type RowChange,
  type RowFilter,
} from './bankApi';

const FILTERS: { value: RowFilter; label: string }[] = [
  { value: '', label: 'All lines' },
  { value: 'ready', label: 'To import' },
  { value: 'problems', label: 'Problems' },
  { value: 'duplicates', label: 'Already imported' },
];

export default function BankImportView() {
  const { portfolioId, requireId } = usePortfolioScope();
  const [params] = useSearchParams();
  const [accountChoice, setAccountChoice] = useState(params.get('account') ?? '');
  const [file, setFile] = useState<File | null>(null);
  const [batch, setBatch] = useState<ImportBatch | null>(null);
  const [filter, setFilter] = useState<RowFilter>('');
  const [page, setPage] = useState(1);
  const [bulkAccount, setBulkAccount] = useState('');
  const [result, setResult] = useState<CommitResult | null>(null);

  const bankAccounts = useResource(portfolioId === undefined ? null : () => bankApi.accounts(portfolioId), [portfolioId]);
  const ledger = useAccounts();
  const rows = useResource(
    portfolioId === undefined || !batch ? null : () => bankApi.rows(portfolioId, batch.id, filter, page),
    [portfolioId, batch?.id, batch?.version, batch?.updated_at, filter, page],
    { errorMessage: 'Failed to load the statement lines' },
  );

  const staging = useMutation(() => bankApi.stage(requireId(), file!, accountChoice ? Number(accountChoice) : null));
  const rereading = useMutation((reading: Reading) => bankApi.reread(requireId(), batch!.id, batch!.version, reading));
  const changing = useMutation((changes: RowChange[]) => bankApi.changeRows(requireId(), batch!.id, changes));
  const committing = useMutation(() => bankApi.commit(requireId(), batch!.id, batch!.version));
  const discarding = useMutation(() => bankApi.discard(requireId(), batch!.id, batch!.version));
  const busy = staging.pending || rereading.pending || changing.pending || committing.pending || discarding.pending;

  const stage = async () => {
    setResult(null);
    const done = await staging.run();
    if (done.ok) {
      setBatch(done.value);
      setAccountChoice(String(done.value.bank_account_id));
      setFilter('');
      setPage(1);
    }
  };
  const reread = async (reading: Reading) => {
    const done = await rereading.run(reading);
    if (done.ok) {
      setBatch(done.value);
      setPage(1);
    }
  };
  const change = async (changes: RowChange[]) => {
    if (changes.length === 0) return;
    const done = await changing.run(changes);
    if (done.ok) setBatch(done.value);
  };
  const commit = async () => {
    const done = await committing.run();
    if (done.ok) {
      setResult(done.value);
      setBatch(done.value.batch);
    }
  };

  const discard = async () => {
    const done = await discarding.run();
    if (done.ok) setBatch(null);
  };

  const staged = batch?.status === 'staged';
  const accountName = (id: number) => bankAccounts.data?.find((a) => a.id === id)?.name ?? `#${id}`;
  const ledgerChoices = (ledger.data ?? []).filter((a) => a.is_active !== false);

  const columns: DataColumn<ImportRow>[] = [
    { header: 'Row', cell: (r) => r.row_no, className: 'tabular-nums' },
    { header: 'Date', cell: (r) => (r.line_date ? formatDate(r.line_date) : '—') },
    { header: 'Description', cell: (r) => r.description },
    { header: 'Reference', cell: (r) => r.reference || '—' },
    {
      header: 'Amount',
      cell: (r) => <span data-testid="import-amount">{formatMoney(r.amount)}</span>,
      className: 'text-right tabular-nums',
    },
    { header: 'Balance', cell: (r) => (r.balance === null ? '—' : formatMoney(r.balance)), className: 'text-right tabular-nums' },
    {
      header: 'Status',
      cell: (r) =>
        r.problem ? (
          <span className="text-destructive">{r.problem}</span>
        ) : r.duplicate_of !== null ? (
          <Badge tone="muted">Already imported</Badge>
        ) : (
          <Badge tone="success">New</Badge>
        ),
    },
    {
      header: 'Import',
      cell: (r) => (
        <input
          type="checkbox"
          className="h-4 w-4"
          checked={r.accepted}
          disabled={!staged || busy || r.problem !== null}
          aria-label={`Import row ${r.row_no}`}
          onChange={(e) => void change([{ id: r.id, accepted: e.target.checked }])}
        />
      ),
    },
    {
      header: 'Allocate to',
      cell: (r) => (
        <Select
          aria-label={`Allocate row ${r.row_no} to`}
          className="h-8 min-w-40"
          value={r.allocate_account_id === null ? '' : String(r.allocate_account_id)}
          disabled={!staged || busy || r.problem !== null}
          onChange={(e) => void change([{ id: r.id, allocate_account_id: e.target.value ? Number(e.target.value) : null }])}
        >
          <option value="">Leave unallocated</option>
          {ledgerChoices.map((a) => (
            <option key={a.id} value={String(a.id)}>
              {a.account_code} {a.account_name}
            </option>
          ))}
        </Select>
      ),
    },
  ];

  const pageRows = rows.data?.items ?? [];
  const pagination = rows.data?.pagination;

  return (
    <div className="space-y-6">
      <div>
        <h1 className="text-2xl font-semibold">Import bank statement</h1>
        <p className="text-sm text-muted-foreground">
          CSV exports of FNB, Absa, Standard Bank, Nedbank and Capitec are recognised; other CSV files, OFX/QFX and QIF are read
          too. Lines already imported are flagged and left out.
        </p>
      </div>

      <Card>
        <CardHeader>
          <CardTitle>Statement file</CardTitle>
        </CardHeader>
        <CardContent className="space-y-4">
          <div className="grid gap-4 sm:grid-cols-2">
            <Field label="Bank account" htmlFor="import-bank-account">
              <Select
                id="import-bank-account"
                value={accountChoice}
                disabled={busy}
                onChange={(e) => setAccountChoice(e.target.value)}
              >
                <option value="">The one whose number the file gives</option>
                {(bankAccounts.data ?? []).map((a) => (
                  <option key={a.id} value={String(a.id)}>
                    {a.name}
                    {a.account_number ? ` (${a.account_number})` : ''}
                  </option>
                ))}
              </Select>
            </Field>
            <Field label="File" htmlFor="import-file">
              <Input
                id="import-file"
                type="file"
                accept=".csv,.txt,.ofx,.qfx,.qif"
                disabled={busy}
                onChange={(e) => setFile(e.target.files?.[0] ?? null)}
              />
            </Field>
          </div>
          <div className="flex items-center gap-3">
            <Button onClick={() => void stage()} disabled={!file || busy}>
              {staging.pending ? 'Reading the statement…' : 'Read statement'}
            </Button>
            {staging.pending && file ? (
              <span role="status" className="flex items-center gap-2 text-sm text-muted-foreground">
                <Spinner /> Uploading {(file.size / 1024).toFixed(1)} KB; the service reads it and checks every line against those
                already imported…
              </span>
            ) : null}
            {bankAccounts.data && bankAccounts.data.length === 0 ? (
              <span className="text-sm text-muted-foreground">
                <Link className="underline" to="/bookkeeping/bank-accounts">
                  Add a bank account
                </Link>{' '}
                first.
              </span>
            ) : null}
          </div>
          <ErrorBanner message={staging.error} />
        </CardContent>
      </Card>

      {batch ? (
        <>
          <div role="status" data-testid="import-summary" className="rounded-md border border-border px-4 py-3 text-sm">
            <strong>{batch.file_name}</strong> into <strong>{accountName(batch.bank_account_id)}</strong> —{' '}
            {layoutLabel(batch.layout)}: {batch.line_count} lines, {batch.ready_count} to import, {batch.problem_count} with
            problems, {batch.duplicate_count} already imported
            {batch.skipped_rows > 0 ? `, ${batch.skipped_rows} title and balance rows skipped` : ''}.
          </div>
          {staged ? <ImportReadingCard batch={batch} busy={busy} onReread={(r) => void reread(r)} /> : null}
          <ErrorBanner message={rereading.error ?? changing.error} />
          <Card>
            <CardHeader>
              <CardTitle>Lines</CardTitle>
            </CardHeader>
            <CardContent className="space-y-3 overflow-x-auto">
              <div className="flex flex-wrap items-end gap-3">
                <Field label="Show" htmlFor="import-filter">
                  <Select
                    id="import-filter"
                    value={filter}
                    onChange={(e) => {
                      setFilter(e.target.value as RowFilter);
                      setPage(1);
                    }}
                  >
                    {FILTERS.map((f) => (
                      <option key={f.value} value={f.value}>
                        {f.label}
                      </option>
                    ))}
                  </Select>
                </Field>
                {staged ? (
                  <>
                    <Field label="Allocate the lines shown to" htmlFor="import-bulk">
                      <Select id="import-bulk" value={bulkAccount} onChange={(e) => setBulkAccount(e.target.value)}>
                        <option value="">Leave unallocated</option>
                        {ledgerChoices.map((a) => (
                          <option key={a.id} value={String(a.id)}>
                            {a.account_code} {a.account_name}
                          </option>
                        ))}
                      </Select>
                    </Field>
                    <Button
                      variant="outline"
                      disabled={busy || pageRows.length === 0}
                      onClick={() =>
                        void change(
                          pageRows
                            .filter((r) => r.problem === null)
                            .map((r) => ({ id: r.id, allocate_account_id: bulkAccount ? Number(bulkAccount) : null })),
                        )
                      }
                    >
                      Apply to these lines
                    </Button>
                  </>
                ) : null}
              </div>
              <DataTable
                label="Statement lines"
                columns={columns}
                rows={pageRows}
                rowKey={(r) => r.id}
                loading={rows.loading}
                error={rows.error}
                empty="No lines here."
                cellClassName="px-2 py-1.5"
                paging={
                  pagination
                    ? {
                        page: pagination.current_page,
                        totalPages: pagination.total_pages,
                        total: pagination.total,
                        onPage: setPage,
                      }
                    : undefined
                }
              />
            </CardContent>
          </Card>
          <ErrorBanner message={committing.error ?? discarding.error} />
          {result ? (
            <SuccessBanner
              message={
                <span data-testid="import-result">
                  Imported {result.committed} lines
                  {result.allocated > 0 ? `, ${result.allocated} allocated` : ''}
                  {result.skipped_duplicates > 0
                    ? `; ${result.skipped_duplicates} were imported meanwhile and left out`
                    : ''}.{' '}
                  <Link className="underline" to={`/bookkeeping/bank-accounts/${batch.bank_account_id}`}>
                    See the statement lines
                  </Link>
                </span>
              }
            />
          ) : null}
          {committing.pending ? (
            <p role="status" className="flex items-center justify-end gap-2 text-sm text-muted-foreground">
              <Spinner /> Writing {batch.ready_count} lines to {accountName(batch.bank_account_id)}…
            </p>
          ) : null}
          {staged ? (
            <div className="flex justify-end gap-2">
              <Button variant="outline" onClick={() => void discard()} disabled={busy}>
                Discard
              </Button>
              <Button onClick={() => void commit()} disabled={busy || batch.ready_count === 0}>
                {committing.pending ? 'Importing…' : `Import ${batch.ready_count} lines`}
              </Button>
            </div>
          ) : null}
        </>
      ) : null}
    </div>
  );
}
