// Opening balances: each account's balance on the day the books start, in one dated entry. What
// the lines leave out of balance is carried by the opening balance equity account.
import { useState } from 'react';
import { useNavigate } from 'react-router';
import { requireSuccess } from '@/core/api';
import { todayLocal } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { invalidate } from '@/core/lib/useEntity';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { Button, Card, CardContent, CardHeader, CardTitle, Input } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { useAccounts } from '../accounts/useAccounts';
import { ledgerApi, readTransaction } from '../api';
import { LineEditor } from './LineEditor';
import { editorTotals, emptyEditorLine, sentLines, type EditorLine } from './transactionRules';

export default function OpeningBalancesView() {
  const navigate = useNavigate();
  const { requireId } = usePortfolioScope();
  const accounts = useAccounts();
  const [date, setDate] = useState(todayLocal());
  const [lines, setLines] = useState<EditorLine[]>([emptyEditorLine(), emptyEditorLine()]);
  const [problem, setProblem] = useState<string | null>(null);
  const posting = useMutation(
    async () =>
      readTransaction(
        requireSuccess(
          await ledgerApi.postOpeningBalances(requireId(), { transaction_date: date, entries: sentLines(lines) }),
          'Posting failed',
        ),
      ),
    [date, lines],
    { errorMessage: 'Posting failed' },
  );
  const totals = editorTotals(lines);

  const post = async () => {
    const failed = !date ? 'Date required' : totals.count === 0 ? 'Give at least one account its opening balance' : null;
    setProblem(failed);
    if (failed) return;
    const result = await posting.run();
    if (!result.ok) return;
    invalidate(['ledger-transaction']);
    navigate(result.value ? `/bookkeeping/transactions/${result.value.id}` : '/bookkeeping/transactions');
  };

  return (
    <div className="space-y-6">
      <div>
        <h1 className="text-2xl font-semibold">Opening Balances</h1>
        <p className="text-sm text-muted-foreground">
          Each account&apos;s balance on the day these books start: debit for assets and expenses, credit for liabilities, equity
          and income.
        </p>
      </div>
      <Card>
        <CardHeader>
          <CardTitle>Balances on</CardTitle>
        </CardHeader>
        <CardContent className="space-y-4">
          <label className="block max-w-xs text-sm">
            Date *
            <Input type="date" value={date} onChange={(e) => setDate(e.target.value)} />
          </label>
          <LineEditor
            lines={lines}
            onChange={setLines}
            accounts={accounts.data ?? []}
            loading={accounts.loading}
            withVat={false}
          />
          <p className="text-sm" data-testid="opening-difference">
            {totals.difference === 0
              ? 'The balances agree: nothing goes to opening balance equity.'
              : `Opening balance equity takes ${formatMoney(Math.abs(totals.difference) / 100)} (${totals.difference > 0 ? 'credit' : 'debit'}).`}
          </p>
          <ErrorBanner message={problem ?? posting.error ?? accounts.error} />
          <Button onClick={() => void post()} disabled={posting.pending}>
            {posting.pending ? 'Posting' : 'Post opening balances'}
          </Button>
        </CardContent>
      </Card>
    </div>
  );
}
