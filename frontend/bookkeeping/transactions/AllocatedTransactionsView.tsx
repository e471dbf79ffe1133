import { useState } from 'react';
import { requireSuccess } from '@/core/api';
import { useMutation } from '@/core/lib/useMutation';
import { Button, Input } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { ledgerApi } from '../api';
import { LineEditor } from './LineEditor';
import { TransactionListLayout } from './TransactionListLayout';
import {
  checkEditor,
  editorLinesFrom,
  editorTotals,
  sentLines,
  type EditorLine,
  type TransactionRecord,
} from './transactionRules';
import { useAccounts } from '../accounts/useAccounts';
import { useTransactionList } from './useTransactionList';
import { isFromSource } from './transactionSource';

interface Draft {
  row: TransactionRecord;
  date: string;
  description: string;
  reference: string;
  lines: EditorLine[];
}

export default function AllocatedTransactionsView() {
  const list = useTransactionList('allocated');
  const accounts = useAccounts();
  const [draft, setDraft] = useState<Draft | null>(null);
  const [problem, setProblem] = useState<string | null>(null);
  const saving = useMutation(
    async (d: Draft) =>
      requireSuccess(
        await ledgerApi.updateTransaction(list.portfolioId!, d.row.id, {
          transaction_date: d.date,
          description: d.description.trim(),
          reference_number: d.reference,
          source_type: d.row.source_type || 'manual',
          source_id: d.row.source_id || 'web-ui',
          status: d.row.status || 'allocated',
          entries: sentLines(d.lines),
          version: d.row.version,
        }),
        'Update failed',
      ),
    [list.portfolioId],
    { errorMessage: 'Update failed' },
  );

  const start = (row: TransactionRecord) => {
    setProblem(null);
    saving.reset();
    setDraft({
      row,
      date: String(row.transaction_date ?? '').split('T')[0],
      description: row.description ?? '',
      reference: row.reference_number ?? '',
      lines: editorLinesFrom(row.lines),
    });
  };

  const save = async () => {
    if (!draft) return;
    const failed = checkEditor({ date: draft.date, description: draft.description }, draft.lines, 'inline');
    setProblem(failed);
    if (failed) return;
    const result = await saving.run(draft);
    if (!result.ok) return;
    setDraft(null);
    list.list.reload();
  };

  const totals = draft ? editorTotals(draft.lines) : null;
  const editing =
    draft && totals
      ? {
          id: draft.row.id,
          header: [
            <Input
              key="d"
              type="date"
              aria-label="Edit date"
              value={draft.date}
              onChange={(e) => setDraft({ ...draft, date: e.target.value })}
            />,
            <Input
              key="s"
              aria-label="Edit description"
              value={draft.description}
              onChange={(e) => setDraft({ ...draft, description: e.target.value })}
            />,
            <Input
              key="r"
              aria-label="Edit reference"
              value={draft.reference}
              onChange={(e) => setDraft({ ...draft, reference: e.target.value })}
            />,
          ],
          figures: {
            debits: (totals.debits / 100).toFixed(2),
            credits: (totals.credits / 100).toFixed(2),
            lines: totals.count,
            balanced: totals.count >= 2 && totals.difference === 0,
          },
          editor: (
            <div className="space-y-3">
              <p className="font-medium">Editing lines</p>
              <LineEditor
                lines={draft.lines}
                onChange={(lines) => setDraft({ ...draft, lines })}
                accounts={accounts.data ?? []}
                loading={accounts.loading}
              />
              <ErrorBanner message={problem ?? saving.error} />
            </div>
          ),
        }
      : null;

  return (
    <TransactionListLayout
      kind="allocated"
      title="Allocated Transactions"
      subtitle="Transactions with status allocated."
      list={list}
      editing={editing}
      actions={(row) =>
        draft?.row.id === row.id ? (
          <div className="flex gap-1">
            <Button size="sm" onClick={() => void save()} disabled={saving.pending}>
              {saving.pending ? 'Saving' : 'Save'}
            </Button>
            <Button size="sm" variant="outline" onClick={() => setDraft(null)} disabled={saving.pending}>
              Cancel
            </Button>
          </div>
        ) : isFromSource(row) || row.reversed_by_id ? null : (
          <Button size="sm" variant="outline" onClick={() => start(row)} disabled={draft !== null}>
            Edit
          </Button>
        )
      }
    />
  );
}
