// Edits a transaction's header and lines by its journal entry id; converting an unallocated
// transaction posts it. The editor starts from the lines already posted.
import { useEffect, useState } from 'react';
import { requireSuccess } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { useMutation } from '@/core/lib/useMutation';
import { Button, Dialog, Field, Input } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { ledgerApi } from '../api';
import { LineEditor } from './LineEditor';
import { checkEditor, editorLinesFrom, sentLines, type EditorLine, type TransactionRecord } from './transactionRules';
import { useAccounts } from '../accounts/useAccounts';

export function JournalEditDialog({
  transaction,
  onClose,
  onSaved,
}: {
  transaction: TransactionRecord | null;
  onClose: () => void;
  onSaved: () => void;
}) {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const accounts = useAccounts();
  const [date, setDate] = useState('');
  const [reference, setReference] = useState('');
  const [newReference, setNewReference] = useState('');
  const [description, setDescription] = useState('');
  const [lines, setLines] = useState<EditorLine[]>([]);
  const [problem, setProblem] = useState<string | null>(null);
  const saving = useMutation(
    async (entryId: number) =>
      requireSuccess(
        await ledgerApi.updateTransactionByJournalEntryId(portfolioId!, entryId, {
          transaction_date: date,
          description: description.trim(),
          ...(newReference.trim() ? { new_reference_number: newReference.trim() } : { reference_number: reference }),
          entries: sentLines(lines),
          version: transaction?.version,
        }),
        'Update failed',
      ),
    [portfolioId],
    { errorMessage: 'Update failed' },
  );

  useEffect(() => {
    if (!transaction) return;
    setProblem(null);
    saving.reset();
    setDate(String(transaction.transaction_date ?? '').split('T')[0]);
    setReference(transaction.reference_number ?? '');
    setDescription(transaction.description ?? '');
    setNewReference('');
    setLines(editorLinesFrom(transaction.lines));
    accounts.reload();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [transaction]);

  const save = async () => {
    if (!transaction) return;
    const failed = checkEditor({ date, description }, lines, 'dialog');
    setProblem(failed);
    if (failed) return;
    const result = await saving.run(transaction.journal_entry_id ?? transaction.id);
    if (!result.ok) return;
    onSaved();
    onClose();
  };

  return (
    <Dialog
      open={transaction !== null}
      onOpenChange={(open) => (!open && !saving.pending ? onClose() : undefined)}
      title="Edit / Convert Transaction"
      className="max-w-3xl"
    >
      <form
        noValidate
        className="space-y-4"
        onSubmit={(event) => {
          event.preventDefault();
          void save();
        }}
      >
        <div className="grid gap-3 md:grid-cols-2">
          <Field label="Date *" htmlFor="journal-date">
            <Input id="journal-date" type="date" value={date} onChange={(e) => setDate(e.target.value)} />
          </Field>
          <Field label="Reference" htmlFor="journal-reference">
            <Input id="journal-reference" placeholder="Ref #" value={reference} onChange={(e) => setReference(e.target.value)} />
          </Field>
          <Field label="Description *" htmlFor="journal-description">
            <Input
              id="journal-description"
              placeholder="Overall description"
              value={description}
              onChange={(e) => setDescription(e.target.value)}
            />
          </Field>
          <Field label="New Reference (optional)" htmlFor="journal-new-reference">
            <Input
              id="journal-new-reference"
              placeholder="Use when converting single->multi"
              value={newReference}
              onChange={(e) => setNewReference(e.target.value)}
            />
          </Field>
        </div>
        <p className="font-medium">Entries</p>
        <LineEditor lines={lines} onChange={setLines} accounts={accounts.data ?? []} loading={accounts.loading} showDiff />
        <ErrorBanner message={problem ?? saving.error} />
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={onClose} disabled={saving.pending}>
            Cancel
          </Button>
          <Button type="submit" disabled={saving.pending}>
            {saving.pending ? 'Saving...' : 'Save Changes'}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
