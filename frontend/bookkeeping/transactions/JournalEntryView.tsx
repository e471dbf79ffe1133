// A manual journal entry: a date, a reference and a narration over any number of lines that
// balance, posted to active accounts only (capital, loans, tax paid over, corrections).
import { useState } from 'react';
import { useNavigate } from 'react-router';
import { requireSuccess } from '@/core/api';
import { todayLocal } from '@/core/lib/dates';
import { invalidate } from '@/core/lib/useEntity';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { Button, Card, CardContent, CardHeader, CardTitle, Input } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { useAccounts } from '../accounts/useAccounts';
import { ledgerApi, readCreated } from '../api';
import { LineEditor } from './LineEditor';
import { checkEditor, emptyEditorLine, sentLines, type EditorLine } from './transactionRules';

export default function JournalEntryView() {
  const navigate = useNavigate();
  const { requireId } = usePortfolioScope();
  const accounts = useAccounts();
  const [date, setDate] = useState(todayLocal());
  const [reference, setReference] = useState('');
  const [narration, setNarration] = useState('');
  const [lines, setLines] = useState<EditorLine[]>([emptyEditorLine(), emptyEditorLine()]);
  const [problem, setProblem] = useState<string | null>(null);
  const posting = useMutation(
    async () =>
      readCreated(
        requireSuccess(
          await ledgerApi.createTransaction(requireId(), {
            transaction_date: date,
            description: narration.trim(),
            reference_number: reference.trim(),
            source_type: 'manual',
            status: 'allocated',
            entries: sentLines(lines),
          }),
          'Posting failed',
        ),
      ),
    [date, reference, narration, lines],
    { errorMessage: 'Posting failed' },
  );

  const post = async () => {
    const failed = checkEditor({ date, description: narration }, lines, 'dialog');
    setProblem(failed);
    if (failed) return;
    const result = await posting.run();
    if (!result.ok) return;
    invalidate(['ledger-transaction']);
    navigate(result.value.id ? `/bookkeeping/transactions/${result.value.id}` : '/bookkeeping/transactions');
  };

  return (
    <div className="space-y-6">
      <div>
        <h1 className="text-2xl font-semibold">Journal Entry</h1>
        <p className="text-sm text-muted-foreground">Any number of lines; debits and credits must balance to the cent.</p>
      </div>
      <Card>
        <CardHeader>
          <CardTitle>Entry</CardTitle>
        </CardHeader>
        <CardContent className="space-y-4">
          <div className="grid gap-3 md:grid-cols-[1fr_1fr_2fr]">
            <label className="text-sm">
              Date *
              <Input type="date" value={date} onChange={(e) => setDate(e.target.value)} />
            </label>
            <label className="text-sm">
              Reference
              <Input value={reference} maxLength={100} onChange={(e) => setReference(e.target.value)} />
            </label>
            <label className="text-sm">
              Narration *
              <Input value={narration} maxLength={500} onChange={(e) => setNarration(e.target.value)} />
            </label>
          </div>
          <LineEditor lines={lines} onChange={setLines} accounts={accounts.data ?? []} loading={accounts.loading} showDiff />
          <ErrorBanner message={problem ?? posting.error ?? accounts.error} />
          <div className="flex gap-2">
            <Button onClick={() => void post()} disabled={posting.pending}>
              {posting.pending ? 'Posting' : 'Post entry'}
            </Button>
            <Button variant="outline" onClick={() => navigate('/bookkeeping/transactions')} disabled={posting.pending}>
              Cancel
            </Button>
          </div>
        </CardContent>
      </Card>
    </div>
  );
}
