// A bank account's unmatched statement lines with what the rules propose: confirm a proposal,
// confirm every proposal on the page, or match a line to the documents it settles.
import { useState } from 'react';
import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/core/ui';
import { DataTable, type DataColumn } from '@/core/ui/DataTable';
import { ErrorBanner, SuccessBanner } from '@/core/ui/Feedback';
import { bankRulesApi, loadLines, matchingApi, type BankAccountChoice, type BankRuleProposal, type StatementLine } from './api';
import { BankAccountPicker } from './BankAccountPicker';
import { MatchLineDialog } from './MatchLineDialog';

const confirmable = (p: BankRuleProposal) => p.rule !== null && p.rule.action !== 'client' && p.shares.length > 0;

export default function BankMatchingView() {
  const { portfolioId, requireId } = usePortfolioScope();
  const [account, setAccount] = useState<BankAccountChoice | null>(null);
  const [page, setPage] = useState(1);
  const [matchingLine, setMatchingLine] = useState<StatementLine | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const proposals = useResource(
    portfolioId === undefined || !account ? null : () => bankRulesApi.proposals(portfolioId, account.id, page),
    [portfolioId, account?.id, page],
    { errorMessage: 'Failed to load the statement lines' },
  );
  const matched = useResource(
    portfolioId === undefined || !account ? null : () => loadLines(portfolioId, account.id, 'matched'),
    [portfolioId, account?.id],
    { errorMessage: 'Failed to load the matched lines' },
  );
  const confirming = useMutation(
    (p: BankRuleProposal) => bankRulesApi.confirm(requireId(), p.line.id, p.rule!.id),
    [portfolioId],
    { errorMessage: 'Failed to confirm the rule' },
  );
  const confirmingAll = useMutation(
    (ids: number[]) => bankRulesApi.confirmAll(requireId(), account!.id, ids),
    [portfolioId, account?.id],
    { errorMessage: 'Failed to confirm the rules' },
  );
  const undoing = useMutation((line: StatementLine) => matchingApi.unmatch(requireId(), line.id, 'Match undone'), [portfolioId], {
    errorMessage: 'Failed to undo the match',
  });
  const rows = proposals.data?.items ?? [];
  const ready = rows.filter(confirmable);
  const refresh = () => {
    proposals.reload();
    matched.reload();
  };

  const columns: DataColumn<BankRuleProposal>[] = [
    { header: 'Date', cell: (p) => formatDate(p.line.line_date) },
    { header: 'Description', cell: (p) => p.line.description },
    { header: 'Reference', cell: (p) => p.line.reference || '—' },
    { header: 'Amount', cell: (p) => formatMoney(p.line.amount), className: 'text-right' },
    {
      header: 'Proposal',
      cell: (p) =>
        p.rule === null ? (
          <span className="text-muted-foreground">No rule fits</span>
        ) : (
          <span>
            <span className="font-medium">{p.rule.name}</span>
            {p.shares.length ? `: ${p.shares.map((s) => `${s.account_name} ${formatMoney(s.amount)}`).join(', ')}` : null}
            {p.client ? `: ${p.client.name}, ${p.invoices.length} open invoice(s)` : null}
          </span>
        ),
    },
    {
      header: 'Actions',
      cell: (p) => (
        <div className="flex flex-wrap gap-1">
          {confirmable(p) ? (
            <Button
              size="sm"
              disabled={confirming.pending || confirmingAll.pending}
              onClick={() =>
                void (async () => {
                  const result = await confirming.run(p);
                  if (result.ok) refresh();
                })()
              }
            >
              Confirm
            </Button>
          ) : null}
          <Button size="sm" variant="outline" onClick={() => setMatchingLine(p.line)}>
            Match…
          </Button>
        </div>
      ),
    },
  ];

  return (
    <div className="space-y-6 p-6">
      <div>
        <h1 className="text-2xl font-bold">Bank Matching</h1>
        <p className="text-muted-foreground">
          Rules propose, you confirm. Matching a receipt records the invoice's payment, so its income is never counted twice.
        </p>
      </div>
      <BankAccountPicker
        value={account}
        onChange={(a) => {
          setAccount(a);
          setPage(1);
        }}
      />
      <Card>
        <CardHeader className="flex-row items-start justify-between gap-4">
          <div className="space-y-1.5">
            <CardTitle>Unmatched lines ({proposals.data?.total ?? 0})</CardTitle>
            <CardDescription>Nothing posts until you confirm.</CardDescription>
          </div>
          <Button
            disabled={ready.length === 0 || confirmingAll.pending}
            onClick={() =>
              void (async () => {
                const result = await confirmingAll.run(ready.map((p) => p.line.id));
                if (!result.ok) return;
                setNotice(`${result.value.applied.length} line(s) posted as proposed.`);
                refresh();
              })()
            }
          >
            {confirmingAll.pending ? 'Confirming…' : `Confirm all (${ready.length})`}
          </Button>
        </CardHeader>
        <CardContent className="space-y-3">
          <SuccessBanner message={notice} />
          <ErrorBanner message={confirming.error ?? confirmingAll.error} />
          <DataTable
            label="Unmatched statement lines"
            columns={columns}
            rows={rows}
            rowKey={(p) => p.line.id}
            loading={proposals.loading}
            error={proposals.error}
            empty={account ? 'Every line of this account is matched or allocated.' : 'Choose a bank account.'}
            paging={
              proposals.data
                ? { page, totalPages: proposals.data.pagination.total_pages, total: proposals.data.total, onPage: setPage }
                : undefined
            }
          />
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Matched lines</CardTitle>
          <CardDescription>Undoing a match reverses the payment it recorded and returns the line to unmatched.</CardDescription>
        </CardHeader>
        <CardContent className="space-y-3">
          <ErrorBanner message={undoing.error} />
          <DataTable
            label="Matched statement lines"
            columns={[
              { header: 'Date', cell: (l: StatementLine) => formatDate(l.line_date) },
              { header: 'Description', cell: (l: StatementLine) => l.description },
              { header: 'Amount', cell: (l: StatementLine) => formatMoney(l.amount), className: 'text-right' },
              {
                header: 'Actions',
                cell: (l: StatementLine) => (
                  <Button
                    size="sm"
                    variant="outline"
                    disabled={undoing.pending}
                    onClick={() =>
                      void (async () => {
                        const result = await undoing.run(l);
                        if (result.ok) refresh();
                      })()
                    }
                  >
                    Undo match
                  </Button>
                ),
              },
            ]}
            rows={matched.data ?? []}
            rowKey={(l) => l.id}
            loading={matched.loading}
            error={matched.error}
            empty="No matched lines."
          />
        </CardContent>
      </Card>
      {matchingLine ? (
        <MatchLineDialog
          line={matchingLine}
          onClose={() => setMatchingLine(null)}
          onMatched={() => {
            setMatchingLine(null);
            setNotice('Line matched; the payment is recorded.');
            refresh();
          }}
        />
      ) : null}
    </div>
  );
}
