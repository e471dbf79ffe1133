// Reconciling a bank account to a statement: tick the ledger lines the statement shows until
// the difference is zero, then finish (which locks them). Past reconciliations and the items
// not yet reconciled are listed below.
import { useState } from 'react';
import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, DecimalInput, Field, Input } from '@/core/ui';
import { DataTable } from '@/core/ui/DataTable';
import { Badge, ErrorBanner } from '@/core/ui/Feedback';
import { reconciliationApi, type BankAccountChoice, type Reconciliation, type ReconciliationView } from './api';
import { BankAccountPicker } from './BankAccountPicker';
import { UnreconciledCard } from './UnreconciledCard';

type Line = ReconciliationView['lines'][number];

export default function BankReconciliationView() {
  const { portfolioId, requireId } = usePortfolioScope();
  const [account, setAccount] = useState<BankAccountChoice | null>(null);
  const [statementDate, setStatementDate] = useState('');
  const [closing, setClosing] = useState('');
  const [view, setView] = useState<ReconciliationView | null>(null);
  const history = useResource(
    portfolioId === undefined || !account ? null : () => reconciliationApi.list(portfolioId, account.id),
    [portfolioId, account?.id],
    { errorMessage: 'Failed to load the reconciliations' },
  );
  const open = (history.data ?? []).find((r) => r.status === 'open');
  const latestFinished = (history.data ?? []).find((r) => r.status === 'finished');
  const current = view && open && view.reconciliation.id === open.id ? view : null;
  const loading = useResource(
    portfolioId === undefined || !open ? null : () => reconciliationApi.get(portfolioId, open.id),
    [portfolioId, open?.id],
    { errorMessage: 'Failed to load the reconciliation' },
  );
  const shown = current ?? loading.data ?? null;

  const starting = useMutation(
    () => reconciliationApi.start(requireId(), account!.id, { statement_date: statementDate, closing_balance: closing }),
    [portfolioId, account?.id],
    { errorMessage: 'Failed to start the reconciliation' },
  );
  const ticking = useMutation(
    (line: Line, ticked: boolean, v: ReconciliationView) =>
      reconciliationApi.tick(requireId(), v.reconciliation.id, {
        line_ids: [line.id],
        ticked,
        version: v.reconciliation.version,
      }),
    [portfolioId],
    { errorMessage: 'Failed to tick the line' },
  );
  const finishing = useMutation(
    (v: ReconciliationView) => reconciliationApi.finish(requireId(), v.reconciliation.id, v.reconciliation.version),
    [portfolioId],
    { errorMessage: 'Failed to finish the reconciliation' },
  );
  const undoing = useMutation((r: Reconciliation) => reconciliationApi.undo(requireId(), r.id), [portfolioId], {
    errorMessage: 'Failed to undo the reconciliation',
  });
  const afterChange = (next?: ReconciliationView) => {
    setView(next ?? null);
    history.reload();
  };

  const zero = shown?.summary.difference === '0.00';
  return (
    <div className="space-y-6 p-6">
      <div>
        <h1 className="text-2xl font-bold">Bank Reconciliation</h1>
        <p className="text-muted-foreground">
          Tick the lines your statement shows until the difference is zero. A finished reconciliation locks its lines.
        </p>
      </div>
      <BankAccountPicker
        value={account}
        onChange={(a) => {
          setAccount(a);
          setView(null);
        }}
      />
      {account && !open && !history.loading ? (
        <Card>
          <CardHeader>
            <CardTitle>Start a reconciliation</CardTitle>
            <CardDescription>
              {latestFinished
                ? `Last reconciled up to ${formatDate(latestFinished.statement_date)}.`
                : 'This account has not been reconciled yet.'}
            </CardDescription>
          </CardHeader>
          <CardContent className="flex flex-wrap items-end gap-3">
            <Field label="Statement end date" htmlFor="statement-date">
              <Input id="statement-date" type="date" value={statementDate} onChange={(e) => setStatementDate(e.target.value)} />
            </Field>
            <Field label="Closing balance" htmlFor="closing-balance">
              <DecimalInput id="closing-balance" value={closing} onChange={setClosing} />
            </Field>
            <Button
              disabled={!statementDate || !closing.trim() || starting.pending}
              onClick={() =>
                void (async () => {
                  const result = await starting.run();
                  if (result.ok) afterChange(result.value);
                })()
              }
            >
              Start
            </Button>
            <ErrorBanner message={starting.error} />
          </CardContent>
        </Card>
      ) : null}
      {shown && open ? (
        <Card>
          <CardHeader>
            <CardTitle>Statement to {formatDate(shown.reconciliation.statement_date)}</CardTitle>
            <CardDescription>Opening reconciled balance + ticked − closing balance = difference.</CardDescription>
          </CardHeader>
          <CardContent className="space-y-3">
            <dl className="grid grid-cols-2 gap-2 text-sm md:grid-cols-4" data-testid="reconciliation-summary">
              {(
                [
                  ['Opening', shown.summary.opening],
                  ['Ticked', shown.summary.ticked],
                  ['Closing', shown.summary.closing],
                  ['Difference', shown.summary.difference],
                ] as const
              ).map(([label, value]) => (
                <div key={label} className="rounded-md border border-border p-2">
                  <dt className="text-muted-foreground">{label}</dt>
                  <dd className="font-medium" data-testid={`reconciliation-${label.toLowerCase()}`}>
                    {formatMoney(value)}
                  </dd>
                </div>
              ))}
            </dl>
            <ErrorBanner message={ticking.error ?? finishing.error ?? undoing.error ?? loading.error} />
            <DataTable
              label="Ledger lines to reconcile"
              columns={[
                {
                  header: 'Ticked',
                  cell: (l: Line) => (
                    <input
                      type="checkbox"
                      aria-label={`Tick ${l.description} ${l.amount}`}
                      checked={l.ticked}
                      disabled={ticking.pending}
                      onChange={(e) =>
                        void (async () => {
                          const result = await ticking.run(l, e.target.checked, shown);
                          if (result.ok) setView(result.value);
                        })()
                      }
                    />
                  ),
                },
                { header: 'Date', cell: (l: Line) => formatDate(l.date) },
                { header: 'Description', cell: (l: Line) => l.description },
                { header: 'Reference', cell: (l: Line) => l.reference || '—' },
                { header: 'Amount', cell: (l: Line) => formatMoney(l.amount), className: 'text-right' },
              ]}
              rows={shown.lines}
              rowKey={(l) => l.id}
              empty="No ledger lines of this account up to the statement date."
            />
            <div className="flex flex-wrap gap-2">
              <Button
                disabled={!zero || finishing.pending}
                onClick={() =>
                  void (async () => {
                    const result = await finishing.run(shown);
                    if (result.ok) afterChange();
                  })()
                }
              >
                Finish
              </Button>
              <Button
                variant="outline"
                disabled={undoing.pending}
                onClick={() =>
                  void (async () => {
                    const result = await undoing.run(open);
                    if (result.ok) afterChange();
                  })()
                }
              >
                Cancel reconciliation
              </Button>
              {!zero ? (
                <p className="self-center text-sm text-muted-foreground">Finish is possible once the difference is zero.</p>
              ) : null}
            </div>
          </CardContent>
        </Card>
      ) : null}
      {account ? (
        <Card>
          <CardHeader>
            <CardTitle>Reconciliations</CardTitle>
            <CardDescription>Only the latest finished one can be undone; undoing it unlocks its lines.</CardDescription>
          </CardHeader>
          <CardContent>
            <DataTable
              label="Reconciliations of this account"
              columns={[
                { header: 'Statement date', cell: (r: Reconciliation) => formatDate(r.statement_date) },
                {
                  header: 'Closing balance',
                  cell: (r: Reconciliation) => formatMoney(r.closing_balance),
                  className: 'text-right',
                },
                {
                  header: 'Status',
                  cell: (r: Reconciliation) => <Badge tone={r.status === 'finished' ? 'success' : 'muted'}>{r.status}</Badge>,
                },
                {
                  header: 'Actions',
                  cell: (r: Reconciliation) =>
                    r.id === latestFinished?.id && !open ? (
                      <Button
                        size="sm"
                        variant="outline"
                        disabled={undoing.pending}
                        onClick={() =>
                          void (async () => {
                            const result = await undoing.run(r);
                            if (result.ok) afterChange();
                          })()
                        }
                      >
                        Undo
                      </Button>
                    ) : null,
                },
              ]}
              rows={history.data ?? []}
              rowKey={(r) => r.id}
              loading={history.loading}
              error={history.error}
              empty="No reconciliations yet."
            />
          </CardContent>
        </Card>
      ) : null}
      {account ? <UnreconciledCard accountId={account.id} /> : null}
    </div>
  );
}
