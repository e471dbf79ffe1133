import { useMemo, useState } from 'react';
import { useAuth } from '@/core/auth/AuthState';
import { toast } from '@/core/lib/toast';
import { Button, Card, CardContent, Input, TableHead } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { AccountChooser, filterByName, type ChooserGroup } from '../accounts/AccountChooser';
import { ledgerApi } from '../api';
import { rowStatusText, submitBatch } from './batchSubmit';
import { batchTotals, checkRow, duplicateRow, newBatchRow, type BatchRow, type BatchType } from './transactionRules';
import { useAccounts } from '../accounts/useAccounts';
import { StatementImportDialog } from '../bank/StatementImportDialog';
import { importToBatchRow, pendingTransactions, type ImportRow } from '../bank/statementImport';
import { todayLocal } from '@/core/lib/dates';

function AutoClear({ checked, onChange }: { checked: boolean; onChange: (on: boolean) => void }) {
  return (
    <label className="flex items-center gap-2 text-sm">
      <input type="checkbox" checked={checked} onChange={(e) => onChange(e.target.checked)} />
      Auto-clear successes
    </label>
  );
}

export default function TransactionBatchView() {
  const { currentPortfolio } = useAuth();
  const accounts = useAccounts();
  const all = useMemo(() => accounts.data ?? [], [accounts.data]);
  // Inactive accounts take no new postings: they are neither offered nor matched by an import.
  const active = useMemo(() => all.filter((a) => a.is_active !== false), [all]);
  const [rows, setRows] = useState<BatchRow[]>(() => [newBatchRow()]);
  const [filter, setFilter] = useState('');
  const [autoClear, setAutoClear] = useState(true);
  const [submitting, setSubmitting] = useState(false);
  const [importing, setImporting] = useState(false);
  const pending = useMemo(() => pendingTransactions(rows), [rows]);
  const totals = batchTotals(rows);
  // Imported rows replace the one untouched starting row rather than following it.
  const addImported = (imported: ImportRow[]) =>
    setRows((all) => [
      ...all.filter((r) => r.description !== '' || r.amount !== '' || r.status !== 'idle'),
      ...imported.map((row) => importToBatchRow(row, todayLocal())),
    ]);

  const ofType = (...types: string[]) =>
    filterByName(
      active.filter((a) => types.includes(String(a.account_type))),
      filter,
    );
  const assets = ofType('asset');
  const expenseGroups: ChooserGroup[] = [
    { label: 'Cost of Sales', empty: 'No Cost of Sales', accounts: ofType('cost_of_sales') },
    { label: 'Expenses', empty: 'No Expenses', accounts: ofType('expense') },
  ];
  const incomeGroups: ChooserGroup[] = [{ empty: 'No Income Categories', accounts: ofType('revenue') }];

  const change = (id: string, patch: Partial<BatchRow>) =>
    setRows((all) => all.map((r) => (r.id === id ? { ...r, ...patch } : r)));
  const clearSuccessful = (list: BatchRow[]) => {
    const left = list.filter((r) => r.status !== 'success');
    return left.length > 0 ? left : [newBatchRow()];
  };

  const submit = async () => {
    if (!currentPortfolio || submitting) return;
    setSubmitting(true);
    try {
      const outcome = await submitBatch(
        rows,
        (body) => ledgerApi.createTransaction(currentPortfolio.id, body),
        (row) => setRows((all) => all.map((r) => (r.id === row.id ? row : r))),
      );
      if (outcome.kind === 'nothing') {
        toast({ title: 'No new transactions to submit' });
      } else if (outcome.kind === 'invalid') {
        setRows(outcome.rows);
        toast({ title: 'Fix validation errors before submitting', variant: 'destructive' });
      } else {
        toast({ title: `Submitted ${outcome.successes}/${outcome.sent} transactions`, duration: 5000 });
        if (autoClear) setRows(clearSuccessful(outcome.rows));
      }
    } finally {
      setSubmitting(false);
    }
  };

  const accountCells = (row: BatchRow) => {
    const set = (field: 'from_account' | 'to_account' | 'category_account') => (id: string) => change(row.id, { [field]: id });
    if (row.transaction_type === 'expense')
      return [
        <AccountChooser
          key="a"
          label="Paid From"
          groups={[{ empty: 'No accounts', accounts: assets }]}
          value={row.from_account}
          onChange={set('from_account')}
          all={all}
        />,
        <AccountChooser
          key="b"
          label="Select Category"
          groups={expenseGroups}
          value={row.category_account}
          onChange={set('category_account')}
          all={all}
        />,
      ];
    if (row.transaction_type === 'income')
      return [
        <AccountChooser
          key="a"
          label="Deposit To"
          groups={[{ empty: 'No accounts', accounts: assets }]}
          value={row.to_account}
          onChange={set('to_account')}
          all={all}
        />,
        <AccountChooser
          key="b"
          label="Income Cat"
          groups={incomeGroups}
          value={row.category_account}
          onChange={set('category_account')}
          all={all}
        />,
      ];
    return [
      <div key="a" className="space-y-1">
        <AccountChooser
          label="From"
          groups={[{ empty: 'No accounts', accounts: assets }]}
          value={row.from_account}
          onChange={set('from_account')}
          all={all}
        />
        <AccountChooser
          label="To"
          groups={[{ empty: 'No accounts', accounts: assets.filter((a) => String(a.id) !== row.from_account) }]}
          value={row.to_account}
          onChange={set('to_account')}
          all={all}
        />
      </div>,
      <span key="b" className="text-muted-foreground">
        —
      </span>,
    ];
  };

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">Batch Transactions</h1>
          <p className="text-sm text-muted-foreground">Record multiple transactions quickly.</p>
        </div>
        <AutoClear checked={autoClear} onChange={setAutoClear} />
      </div>
      <ErrorBanner message={accounts.error} />
      <div className="flex flex-wrap items-center gap-2">
        <Input
          className="max-w-sm"
          placeholder="Search accounts & categories..."
          aria-label="Search accounts & categories"
          value={filter}
          onChange={(e) => setFilter(e.target.value)}
        />
        <span className="text-sm text-muted-foreground">Filtering lists below{filter ? `: “${filter}”` : ''}</span>
        <Button size="sm" variant="ghost" onClick={() => setFilter('')}>
          Clear
        </Button>
      </div>
      <Card>
        <CardContent className="overflow-x-auto pt-6">
          <table className="w-full text-sm">
            <TableHead
              columns={['Date', 'Description', 'Type', 'Amount', 'From / Deposit', 'To / Category', 'Ref', 'Status', 'Actions']}
              cellClassName="px-2 py-2"
            />
            <tbody>
              {rows.map((row, index) => {
                const problem = row.status === 'idle' || row.status === 'error' ? (row.error ?? null) : null;
                const status = rowStatusText(row);
                const [fromCell, toCell] = accountCells(row);
                const n = index + 1;
                return (
                  <tr
                    key={row.id}
                    data-testid="batch-row"
                    className={`border-b border-border align-top ${problem || (row.status === 'idle' && checkRow(row)) ? 'bg-destructive/5' : ''}`}
                  >
                    <td className="px-2 py-2">
                      <Input
                        className="min-w-[9rem]"
                        type="date"
                        aria-label={`Date ${n}`}
                        value={row.transaction_date}
                        onChange={(e) => change(row.id, { transaction_date: e.target.value })}
                      />
                    </td>
                    <td className="px-2 py-2">
                      <Input
                        aria-label={`Description ${n}`}
                        value={row.description}
                        onChange={(e) => change(row.id, { description: e.target.value })}
                      />
                    </td>
                    <td className="px-2 py-2">
                      <Select
                        className="min-w-[7.5rem]"
                        aria-label={`Type ${n}`}
                        value={row.transaction_type}
                        onChange={(e) =>
                          change(row.id, {
                            transaction_type: e.target.value as BatchType,
                            from_account: '',
                            to_account: '',
                            category_account: '',
                          })
                        }
                      >
                        <option value="expense">Expense</option>
                        <option value="income">Income</option>
                        <option value="transfer">Transfer</option>
                      </Select>
                    </td>
                    <td className="px-2 py-2">
                      <Input
                        className="min-w-[7.5rem]"
                        type="number"
                        step="0.01"
                        placeholder="0.00"
                        aria-label={`Amount ${n}`}
                        value={row.amount}
                        onChange={(e) => change(row.id, { amount: e.target.value })}
                      />
                    </td>
                    <td className="px-2 py-2">{fromCell}</td>
                    <td className="px-2 py-2">{toCell}</td>
                    <td className="px-2 py-2">
                      <Input
                        aria-label={`Ref ${n}`}
                        value={row.reference_number}
                        onChange={(e) => change(row.id, { reference_number: e.target.value })}
                      />
                    </td>
                    <td className="px-2 py-2" title={status.hint}>
                      <span>{status.text}</span>
                      {problem ? <p className="text-xs text-destructive">{problem}</p> : null}
                    </td>
                    <td className="px-2 py-2">
                      <div className="flex gap-1">
                        <Button size="sm" variant="outline" onClick={() => setRows((all) => [...all, duplicateRow(row)])}>
                          Duplicate
                        </Button>
                        <Button
                          size="sm"
                          variant="ghost"
                          disabled={rows.length === 1}
                          onClick={() => setRows((all) => all.filter((r) => r.id !== row.id))}
                        >
                          Remove
                        </Button>
                      </div>
                    </td>
                  </tr>
                );
              })}
            </tbody>
            <tfoot>
              {(
                [
                  ['Money in', 'moneyIn'],
                  ['Money out', 'moneyOut'],
                  ['Transfers', 'transfers'],
                ] as const
              ).map(([label, key]) => (
                <tr key={key}>
                  <td colSpan={3} className="px-2 py-1 text-right font-medium">
                    {label}
                  </td>
                  <td className="px-2 py-1 font-medium" data-testid={`batch-total-${key}`}>
                    {(totals[key] / 100).toFixed(2)}
                  </td>
                  <td colSpan={5} />
                </tr>
              ))}
            </tfoot>
          </table>
        </CardContent>
      </Card>
      <div className="flex flex-wrap items-center justify-between gap-2">
        <div className="flex gap-2">
          <Button variant="outline" onClick={() => setRows((all) => [...all, newBatchRow()])}>
            Add Row
          </Button>
          <Button variant="outline" onClick={() => setImporting(true)} disabled={accounts.loading}>
            Import CSV
          </Button>
          <StatementImportDialog
            open={importing}
            onOpenChange={setImporting}
            portfolioId={currentPortfolio?.id}
            accounts={active}
            pending={pending}
            onImport={addImported}
          />
          <Button
            variant="outline"
            disabled={!rows.some((r) => r.status === 'success')}
            onClick={() => setRows(clearSuccessful(rows))}
          >
            Clear Successful
          </Button>
        </div>
        <div className="flex items-center gap-4">
          <AutoClear checked={autoClear} onChange={setAutoClear} />
          <Button onClick={() => void submit()} disabled={submitting || accounts.loading || !currentPortfolio}>
            {submitting ? 'Submitting...' : 'Submit All'}
          </Button>
        </div>
      </div>
    </div>
  );
}
