import { useState } from 'react';
import { requireSuccess } from '@/core/api';
import { errorMessage } from '@/core/api/http';
import type { Json } from '@/core/lib/reply';
import { toast } from '@/core/lib/toast';
import { Button, Field, Input } from '@/core/ui';
import { SearchBox } from './ClientRecordTabs';
import { cell, DetailsTable } from './DetailsTable';
import { clientDetailsApi } from './detailsApi';
import { searchRows, showDate, showMoney } from './detailsRules';
import { Permitted } from '@/core/permissions/PermissionState';

type Id = string | number;
type Kind = 'add' | 'remove';

const HISTORY_FIELDS = ['type', 'action', 'notes', 'date', 'created_at', 'amount', 'change'];
const WORDS: Record<Kind, { title: string; button: string; done: string; failed: string }> = {
  add: { title: 'Add Credit', button: 'Add', done: 'Credit added', failed: 'Failed to add credit' },
  remove: { title: 'Remove Credit', button: 'Remove', done: 'Credit removed', failed: 'Failed to remove credit' },
};

/** The request body of a credit change; notes only when written. */
export function creditBody(amount: string, notes: string): { amount: number; notes?: string } {
  return notes.trim() ? { amount: Number(amount), notes: notes.trim() } : { amount: Number(amount) };
}

/** Each form keeps its own amount and notes, so adding never fills in a removal by accident. */
function CreditForm({
  kind,
  currency,
  busy,
  onSubmit,
}: {
  kind: Kind;
  currency: string;
  busy: boolean;
  onSubmit: (kind: Kind, amount: string, notes: string) => Promise<boolean>;
}) {
  const [amount, setAmount] = useState('');
  const [notes, setNotes] = useState('');
  const words = WORDS[kind];
  return (
    <form
      className="space-y-3 rounded-md border border-border p-4"
      aria-label={words.title}
      onSubmit={(e) => {
        e.preventDefault();
        void onSubmit(kind, amount, notes).then((ok) => {
          if (!ok) return;
          setAmount('');
          setNotes('');
        });
      }}
    >
      <h3 className="font-medium">{words.title}</h3>
      <Field label={`Amount (${currency})`} htmlFor={`credit-${kind}-amount`}>
        <Input
          id={`credit-${kind}-amount`}
          type="number"
          min={0}
          step="0.01"
          placeholder="0.00"
          value={amount}
          onChange={(e) => setAmount(e.target.value)}
        />
      </Field>
      <Field label="Notes" htmlFor={`credit-${kind}-notes`}>
        <Input id={`credit-${kind}-notes`} placeholder="Optional" value={notes} onChange={(e) => setNotes(e.target.value)} />
      </Field>
      <Permitted permission="Client.update" whenDenied="disable">
        <Button type="submit" variant={kind === 'remove' ? 'outline' : 'primary'} disabled={busy || amount.trim() === ''}>
          {words.button}
        </Button>
      </Permitted>
    </form>
  );
}

export default function ClientCreditsTab({
  portfolioId,
  clientId,
  currency,
  balance,
  history,
  loading,
  error,
  reload,
}: {
  portfolioId: Id;
  clientId: Id;
  currency: string;
  balance: number | null;
  history: Json[];
  loading: boolean;
  error: string | null;
  reload: () => Promise<void>;
}) {
  const [search, setSearch] = useState('');
  const [busy, setBusy] = useState(false);

  const change = async (kind: Kind, amount: string, notes: string) => {
    const words = WORDS[kind];
    setBusy(true);
    try {
      const call = kind === 'add' ? clientDetailsApi.addCredits : clientDetailsApi.removeCredits;
      // An unsuccessful reply is a failure like any other: the user sees it and keeps the inputs.
      requireSuccess(await call(portfolioId, clientId, creditBody(amount, notes)), words.failed);
      await reload();
      toast({ title: words.done, description: 'Client credits updated successfully' });
      return true;
    } catch (caught) {
      toast({ title: words.failed, description: errorMessage(caught, 'Unknown error'), variant: 'destructive' });
      return false;
    } finally {
      setBusy(false);
    }
  };

  const rows = searchRows(history, search, HISTORY_FIELDS).map((entry, index) => (
    <tr key={String(entry.id ?? index)} className="border-b border-border">
      <td className={cell}>{showDate(entry.date ?? entry.created_at, true)}</td>
      <td className={cell}>{String(entry.type ?? entry.action ?? 'entry')}</td>
      <td className={cell}>{showMoney(entry.amount ?? entry.change, currency)}</td>
      <td className={cell}>{(entry.notes as string) || '—'}</td>
    </tr>
  ));

  return (
    <div className="space-y-4">
      {loading ? <p className="text-sm text-muted-foreground">Loading credits…</p> : null}
      {error ? <p className="text-sm text-destructive">{error}</p> : null}
      <p className="text-lg">
        Available Credit: <strong data-testid="available-credit">{balance === null ? '…' : showMoney(balance, currency)}</strong>
      </p>
      <div className="grid gap-4 md:grid-cols-2">
        <CreditForm kind="add" currency={currency} busy={busy} onSubmit={change} />
        <CreditForm kind="remove" currency={currency} busy={busy} onSubmit={change} />
      </div>
      <h3 className="font-medium">Credit History</h3>
      <SearchBox value={search} onChange={setSearch} placeholder="Search credits…" />
      <DetailsTable columns={['Date', 'Type', 'Amount', 'Notes']} rows={rows} emptyText="No credit history" />
    </div>
  );
}
