// One ledger transaction: where it comes from, its lines, what reverses it or what it reverses,
// and "Reverse", which posts a dated entry undoing it.
import { useState } from 'react';
import { Link, useNavigate, useParams } from 'react-router';
import { requireSuccess } from '@/core/api';
import { formatDate, todayLocal } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { invalidate, useEntity } from '@/core/lib/useEntity';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { Button, Card, CardContent, CardHeader, CardTitle, Input, TableHead } from '@/core/ui';
import { Badge, ErrorBanner } from '@/core/ui/Feedback';
import { ledgerApi, readTransaction } from '../api';
import { transactionSource } from './transactionSource';

export default function TransactionDetailsView() {
  const { transactionId = '' } = useParams();
  const navigate = useNavigate();
  const { portfolioId, requireId } = usePortfolioScope();
  const [date, setDate] = useState(todayLocal());
  const [reversing, setReversing] = useState(false);
  const entry = useEntity(
    portfolioId === undefined ? null : ['ledger-transaction', portfolioId, transactionId],
    async () => {
      const found = readTransaction(
        requireSuccess(await ledgerApi.transaction(portfolioId!, transactionId), 'Transaction not found'),
      );
      if (!found) throw new Error('Transaction not found');
      return found;
    },
    { errorMessage: 'Failed to load the transaction' },
  );
  const reverse = useMutation(
    async (on: string) => {
      const reply = requireSuccess(
        await ledgerApi.reverseTransaction(requireId(), transactionId, { transaction_date: on }),
        'Reversal failed',
      );
      return readTransaction(reply);
    },
    [transactionId],
    { errorMessage: 'Reversal failed' },
  );

  const t = entry.data;
  const source = t ? transactionSource(t) : null;
  const canReverse = t && t.status === 'allocated' && t.source_type !== 'reversal' && !t.reversed_by_id;

  const submitReverse = async () => {
    const result = await reverse.run(date);
    if (!result.ok || !result.value) return;
    setReversing(false);
    invalidate(['ledger-transaction']);
    navigate(`/bookkeeping/transactions/${result.value.id}`);
  };

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">Transaction {transactionId}</h1>
          <p className="text-sm text-muted-foreground">{t ? `${formatDate(t.transaction_date)} · ${t.description}` : ''}</p>
        </div>
        <div className="flex flex-wrap gap-2">
          <Button variant="outline" onClick={() => navigate('/bookkeeping/transactions')}>
            All transactions
          </Button>
          {canReverse ? (
            <Button onClick={() => setReversing(true)} disabled={reversing}>
              Reverse
            </Button>
          ) : null}
        </div>
      </div>
      <ErrorBanner message={entry.error} />
      {t && source ? (
        <>
          <Card>
            <CardHeader>
              <CardTitle>Where it comes from</CardTitle>
            </CardHeader>
            <CardContent className="space-y-2 text-sm">
              <p>
                Source:{' '}
                {source.path ? (
                  <Link className="text-primary underline-offset-2 hover:underline" to={source.path}>
                    {source.label}
                  </Link>
                ) : (
                  source.label
                )}
              </p>
              <p>Reference: {t.reference_number || '-'}</p>
              <div className="flex flex-wrap gap-2">
                <Badge>{t.status}</Badge>
                {t.is_source_posting ? <Badge tone="muted">Changed only through its source</Badge> : null}
              </div>
              {t.reversed_by_id ? (
                <p data-testid="reversed-by">
                  Reversed by{' '}
                  <Link
                    className="text-primary underline-offset-2 hover:underline"
                    to={`/bookkeeping/transactions/${t.reversed_by_id}`}
                  >
                    transaction {t.reversed_by_id}
                  </Link>
                </p>
              ) : null}
            </CardContent>
          </Card>
          {reversing ? (
            <Card>
              <CardHeader>
                <CardTitle>Reverse this transaction</CardTitle>
              </CardHeader>
              <CardContent className="space-y-3">
                <p className="text-sm text-muted-foreground">
                  A new entry puts every line on the other side, dated as you choose; this transaction stays as it is.
                </p>
                <label className="block max-w-xs text-sm">
                  Reversal date
                  <Input type="date" value={date} onChange={(e) => setDate(e.target.value)} />
                </label>
                <ErrorBanner message={reverse.error} />
                <div className="flex gap-2">
                  <Button onClick={() => void submitReverse()} disabled={reverse.pending || !date}>
                    {reverse.pending ? 'Reversing' : 'Post reversal'}
                  </Button>
                  <Button variant="outline" onClick={() => setReversing(false)} disabled={reverse.pending}>
                    Cancel
                  </Button>
                </div>
              </CardContent>
            </Card>
          ) : null}
          <Card>
            <CardHeader>
              <CardTitle>Lines</CardTitle>
            </CardHeader>
            <CardContent className="overflow-x-auto">
              <table className="w-full text-sm">
                <TableHead columns={['Account', 'Description', 'Debit', 'Credit']} cellClassName="px-2 py-1" />
                <tbody>
                  {(t.lines ?? []).map((line, index) => (
                    <tr key={line.id ?? index} className="border-b border-border last:border-0" data-testid="detail-line">
                      <td className="px-2 py-1">
                        {line.account_code} - {line.account_name}
                      </td>
                      <td className="px-2 py-1">{line.description}</td>
                      <td className="px-2 py-1">{formatMoney(line.debit_amount)}</td>
                      <td className="px-2 py-1">{formatMoney(line.credit_amount)}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </CardContent>
          </Card>
        </>
      ) : null}
    </div>
  );
}
