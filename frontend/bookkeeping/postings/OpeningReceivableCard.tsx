// An invoice still open from the previous system: it becomes a pending invoice whose entry is
// an opening balance (receivable against opening balance equity), paid like any other.
import { useState } from 'react';
import { errorMessage } from '@/core/api';
import { useEntity } from '@/core/lib/useEntity';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input, Label } from '@/core/ui';
import { ErrorBanner, SuccessBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { openingApi } from './api';

export function OpeningReceivableCard({ onAdded }: { onAdded: () => void }) {
  const { portfolioId, requireId } = usePortfolioScope();
  const clients = useEntity(
    portfolioId === undefined ? null : ['clients', portfolioId, 'opening'],
    portfolioId === undefined ? null : () => openingApi.clients(portfolioId),
  );
  const [client, setClient] = useState('');
  const [number, setNumber] = useState('');
  const [date, setDate] = useState('');
  const [amount, setAmount] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const add = async () => {
    setBusy(true);
    setError(null);
    setNotice(null);
    try {
      await openingApi.add(requireId(), { client_id: Number(client), invoice_number: number.trim(), date, amount });
      setNotice(`Invoice ${number.trim()} brought in as an opening balance.`);
      setNumber('');
      setAmount('');
      onAdded();
    } catch (e) {
      setError(errorMessage(e, 'The opening receivable could not be added.'));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Card>
      <CardHeader>
        <CardTitle>Opening receivables</CardTitle>
        <CardDescription>
          Invoices still open from the previous system. Each posts to accounts receivable against opening balance equity, and
          takes payments like any invoice.
        </CardDescription>
      </CardHeader>
      <CardContent className="space-y-3">
        <ErrorBanner message={error ?? clients.error ?? undefined} />
        <SuccessBanner message={notice ?? undefined} />
        <div className="flex flex-wrap items-end gap-3">
          <div className="space-y-1">
            <Label htmlFor="opening-client">Client</Label>
            <Select id="opening-client" value={client} onChange={(e) => setClient(e.target.value)}>
              <option value="">Choose a client</option>
              {(clients.data ?? []).map((c) => (
                <option key={c.id} value={c.id}>
                  {c.company || `${c.first_name} ${c.last_name}`.trim() || c.email}
                </option>
              ))}
            </Select>
          </div>
          <div className="space-y-1">
            <Label htmlFor="opening-number">Invoice number</Label>
            <Input id="opening-number" value={number} onChange={(e) => setNumber(e.target.value)} />
          </div>
          <div className="space-y-1">
            <Label htmlFor="opening-date">Invoice date</Label>
            <Input id="opening-date" type="date" value={date} onChange={(e) => setDate(e.target.value)} />
          </div>
          <div className="space-y-1">
            <Label htmlFor="opening-amount">Still owed</Label>
            <Input id="opening-amount" inputMode="decimal" value={amount} onChange={(e) => setAmount(e.target.value)} />
          </div>
          <Button onClick={() => void add()} disabled={busy || !client || !number.trim() || !date || !amount}>
            Add opening receivable
          </Button>
        </div>
      </CardContent>
    </Card>
  );
}
