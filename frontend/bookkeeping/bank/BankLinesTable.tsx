// Statement lines of one bank account by page, each unmatched one allocatable to an account.
import { useState } from 'react';
import { Link } from 'react-router';
import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { useResource } from '@/core/lib/useResource';
import { Button } from '@/core/ui';
import { DataTable, type DataColumn } from '@/core/ui/DataTable';
import { Badge, ErrorBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { useAccounts } from '../accounts/useAccounts';
import { bankApi, type BankLine } from './bankApi';

export function BankLinesTable({
  bankAccountId,
  ledgerAccountId,
  status,
  onAllocated,
}: {
  bankAccountId: number;
  ledgerAccountId: number;
  status: string;
  onAllocated?: () => void;
}) {
  const { portfolioId, requireId } = usePortfolioScope();
  const [page, setPage] = useState(1);
  const [choice, setChoice] = useState<Record<number, string>>({});
  const ledger = useAccounts();
  const lines = useResource(
    portfolioId === undefined ? null : () => bankApi.lines(portfolioId, bankAccountId, status, page),
    [portfolioId, bankAccountId, status, page],
    { errorMessage: 'Failed to load the statement lines' },
  );
  const allocating = useMutation((lineId: number, accountId: number) => bankApi.allocate(requireId(), lineId, accountId));
  const undoing = useMutation((lineId: number) => bankApi.unallocate(requireId(), lineId));
  const choices = (ledger.data ?? []).filter((a) => a.is_active !== false && a.id !== ledgerAccountId);

  const allocate = async (line: BankLine) => {
    const done = await allocating.run(line.id, Number(choice[line.id]));
    if (done.ok) {
      lines.reload();
      onAllocated?.();
    }
  };

  const undo = async (line: BankLine) => {
    const done = await undoing.run(line.id);
    if (done.ok) {
      lines.reload();
      onAllocated?.();
    }
  };

  const columns: DataColumn<BankLine>[] = [
    { header: 'Date', cell: (l) => formatDate(l.line_date) },
    { header: 'Description', cell: (l) => <span data-testid="bank-line-description">{l.description}</span> },
    { header: 'Reference', cell: (l) => l.reference || '—' },
    {
      header: 'Amount',
      cell: (l) => <span data-testid="bank-line-amount">{formatMoney(l.amount)}</span>,
      className: 'text-right tabular-nums',
    },
    { header: 'Balance', cell: (l) => (l.balance === null ? '—' : formatMoney(l.balance)), className: 'text-right tabular-nums' },
    {
      header: 'Status',
      cell: (l) =>
        l.ledger_transaction_id !== null ? (
          <Link className="underline-offset-2 hover:underline" to={`/bookkeeping/transactions/${l.ledger_transaction_id}`}>
            <Badge tone="success">{l.status}</Badge>
          </Link>
        ) : (
          <Badge tone="muted">{l.status}</Badge>
        ),
    },
    {
      header: 'Allocate',
      cell: (l) =>
        l.status === 'unmatched' ? (
          <div className="flex gap-2">
            <Select
              aria-label={`Account for ${l.description}`}
              className="h-8 min-w-40"
              value={choice[l.id] ?? ''}
              onChange={(e) => setChoice((c) => ({ ...c, [l.id]: e.target.value }))}
            >
              <option value="">Choose an account</option>
              {choices.map((a) => (
                <option key={a.id} value={String(a.id)}>
                  {a.account_code} {a.account_name}
                </option>
              ))}
            </Select>
            <Button size="sm" disabled={!choice[l.id] || allocating.pending} onClick={() => void allocate(l)}>
              Allocate
            </Button>
          </div>
        ) : l.status === 'allocated' ? (
          <Button
            size="sm"
            variant="outline"
            aria-label={`Undo the allocation of ${l.description}`}
            disabled={undoing.pending}
            onClick={() => void undo(l)}
          >
            Undo
          </Button>
        ) : null,
    },
  ];

  const pagination = lines.data?.pagination;
  return (
    <div className="space-y-3">
      <ErrorBanner message={allocating.error ?? undoing.error} />
      <DataTable
        label="Statement lines"
        columns={columns}
        rows={lines.data?.items ?? []}
        rowKey={(l) => l.id}
        loading={lines.loading}
        error={lines.error}
        empty="No statement lines here."
        cellClassName="px-2 py-1.5"
        paging={
          pagination
            ? { page: pagination.current_page, totalPages: pagination.total_pages, total: pagination.total, onPage: setPage }
            : undefined
        }
      />
    </div>
  );
}
