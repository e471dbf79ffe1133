// One account's transactions over a range with the balance after each, opened from the chart's
// "View Transactions" and from every statement's account.
import { Link, useParams, useSearchParams } from 'react-router';
import { requireSuccess } from '@/core/api';
import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { useEntity } from '@/core/lib/useEntity';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { Button, Card, CardContent, CardHeader, CardTitle, Input, TableHead } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { ledgerApi, readAccountLedger } from '../api';
import { transactionSource } from '../transactions/transactionSource';

export default function AccountTransactionsView() {
  const { accountId = '' } = useParams();
  const [params, setParams] = useSearchParams();
  const from = params.get('from') ?? '';
  const to = params.get('to') ?? '';
  const page = Math.max(1, Number(params.get('page') ?? 1) || 1);
  const { portfolioId } = usePortfolioScope();
  const report = useEntity(
    portfolioId === undefined ? null : ['account-ledger', portfolioId, accountId, from, to, page],
    async () =>
      readAccountLedger(
        requireSuccess(
          await ledgerApi.accountTransactions(portfolioId!, accountId, {
            start_date: from || undefined,
            end_date: to || undefined,
            page,
          }),
          'Failed to load the account’s transactions',
        ),
      ),
    { errorMessage: 'Failed to load the account’s transactions' },
  );
  const set = (changes: Record<string, string>) => {
    const next = new URLSearchParams(params);
    for (const [key, value] of Object.entries(changes)) {
      if (value) next.set(key, value);
      else next.delete(key);
    }
    setParams(next);
  };
  const data = report.data;
  const account = data?.account;

  return (
    <div className="space-y-6">
      <div>
        <h1 className="text-2xl font-semibold">
          {account ? `${account.account_code} ${account.account_name}` : 'Account'} — Transactions
        </h1>
        <p className="text-sm text-muted-foreground">
          {from ? formatDate(from) : 'From the start'} → {to ? formatDate(to) : 'today'}
        </p>
      </div>
      <div className="flex flex-wrap items-end gap-2">
        <label className="text-sm">
          From
          <Input type="date" value={from} onChange={(e) => set({ from: e.target.value, page: '' })} />
        </label>
        <label className="text-sm">
          To
          <Input type="date" value={to} onChange={(e) => set({ to: e.target.value, page: '' })} />
        </label>
        <Button variant="ghost" onClick={() => set({ from: '', to: '', page: '' })}>
          Clear
        </Button>
      </div>
      <ErrorBanner message={report.error} />
      <Card>
        <CardHeader>
          <CardTitle>
            Opening balance <span data-testid="account-opening">{formatMoney(data?.opening_balance ?? 0)}</span>
          </CardTitle>
        </CardHeader>
        <CardContent className="overflow-x-auto">
          <table className="w-full text-sm">
            <TableHead
              columns={['Date', 'Description', 'Reference', 'Source', 'Debit', 'Credit', 'Balance']}
              cellClassName="px-2 py-2"
            />
            <tbody>
              {(data?.entries ?? []).length === 0 ? (
                <tr>
                  <td colSpan={7} className="px-2 py-6 text-center text-muted-foreground">
                    {report.loading ? 'Loading…' : 'No postings in this range'}
                  </td>
                </tr>
              ) : (
                data!.entries.map((e) => (
                  <tr key={e.line_id} className="border-b border-border" data-testid="account-entry">
                    <td className="px-2 py-2">{formatDate(e.transaction_date)}</td>
                    <td className="px-2 py-2">
                      <Link className="underline-offset-2 hover:underline" to={`/bookkeeping/transactions/${e.transaction_id}`}>
                        {e.description}
                      </Link>
                    </td>
                    <td className="px-2 py-2">{e.reference_number || '-'}</td>
                    <td className="px-2 py-2">{transactionSource({ source_type: e.source_type, reference_number: '' }).label}</td>
                    <td className="px-2 py-2 text-right tabular-nums">
                      {Number(e.debit_amount) ? formatMoney(e.debit_amount) : ''}
                    </td>
                    <td className="px-2 py-2 text-right tabular-nums">
                      {Number(e.credit_amount) ? formatMoney(e.credit_amount) : ''}
                    </td>
                    <td className="px-2 py-2 text-right tabular-nums" data-testid="account-balance">
                      {formatMoney(e.balance)}
                    </td>
                  </tr>
                ))
              )}
            </tbody>
          </table>
          <p className="mt-3 text-right font-semibold">
            Closing balance <span data-testid="account-closing">{formatMoney(data?.closing_balance ?? 0)}</span>
          </p>
        </CardContent>
      </Card>
      <nav className="flex items-center justify-between text-sm" aria-label="Pages">
        <span>
          Page {data?.paging.current_page ?? 1} / {data?.paging.total_pages ?? 1}
        </span>
        <div className="flex gap-2">
          <Button size="sm" variant="outline" disabled={page <= 1} onClick={() => set({ page: String(page - 1) })}>
            Prev
          </Button>
          <Button
            size="sm"
            variant="outline"
            disabled={page >= (data?.paging.total_pages ?? 1)}
            onClick={() => set({ page: String(page + 1) })}
          >
            Next
          </Button>
        </div>
      </nav>
    </div>
  );
}
