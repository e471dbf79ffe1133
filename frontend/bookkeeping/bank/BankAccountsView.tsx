// The business's bank accounts with their balances and last import; each opens its statement lines.
import { useState } from 'react';
import { Link, useNavigate } from 'react-router';
import { formatDate, formatDateTime } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent } from '@/core/ui';
import { DataTable, type DataColumn } from '@/core/ui/DataTable';
import { BankAccountDialog } from './BankAccountDialog';
import { bankApi, kindLabel, type BankAccount } from './bankApi';

export default function BankAccountsView() {
  const { portfolioId } = usePortfolioScope();
  const navigate = useNavigate();
  const accounts = useResource(portfolioId === undefined ? null : () => bankApi.accounts(portfolioId), [portfolioId], {
    errorMessage: 'Failed to load the bank accounts',
  });
  const [dialog, setDialog] = useState<{ open: boolean; editing: BankAccount | null }>({ open: false, editing: null });

  const columns: DataColumn<BankAccount>[] = [
    {
      header: 'Name',
      cell: (a) => (
        <Link className="font-medium underline-offset-2 hover:underline" to={`/bookkeeping/bank-accounts/${a.id}`}>
          {a.name}
        </Link>
      ),
      sortValue: (a) => a.name,
    },
    { header: 'Kind', cell: (a) => kindLabel(a.kind) },
    { header: 'Bank', cell: (a) => a.bank_name || '—' },
    { header: 'Account number', cell: (a) => a.account_number || '—' },
    { header: 'Ledger account', cell: (a) => `${a.ledger_account_code} ${a.ledger_account_name}` },
    { header: 'Statement balance', cell: (a) => formatMoney(a.statement_balance), className: 'text-right tabular-nums' },
    { header: 'Ledger balance', cell: (a) => formatMoney(a.ledger_balance), className: 'text-right tabular-nums' },
    { header: 'Unmatched', cell: (a) => a.unmatched_count, className: 'text-right tabular-nums' },
    { header: 'Last import', cell: (a) => formatDateTime(a.last_import_at) },
    { header: 'Reconciled to', cell: (a) => formatDate(a.last_reconciled_date) },
    {
      header: 'Actions',
      cell: (a) => (
        <Button variant="outline" size="sm" onClick={() => setDialog({ open: true, editing: a })} aria-label={`Edit ${a.name}`}>
          Edit
        </Button>
      ),
    },
  ];

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">Bank accounts</h1>
          <p className="text-sm text-muted-foreground">Each bank account posts to its own ledger account.</p>
        </div>
        <div className="flex gap-2">
          <Button variant="outline" onClick={() => navigate('/bookkeeping/bank-accounts/import')}>
            Import statement
          </Button>
          <Button onClick={() => setDialog({ open: true, editing: null })}>Add bank account</Button>
        </div>
      </div>
      <Card>
        <CardContent className="overflow-x-auto pt-6">
          <DataTable
            label="Bank accounts"
            columns={columns}
            rows={accounts.data ?? []}
            rowKey={(a) => a.id}
            loading={accounts.loading}
            error={accounts.error}
            empty="No bank accounts yet. Add one to import its statements."
            cellClassName="px-3 py-2"
          />
        </CardContent>
      </Card>
      <BankAccountDialog
        open={dialog.open}
        editing={dialog.editing}
        onClose={() => setDialog({ open: false, editing: null })}
        onSaved={() => {
          setDialog({ open: false, editing: null });
          accounts.reload();
        }}
      />
    </div>
  );
}
