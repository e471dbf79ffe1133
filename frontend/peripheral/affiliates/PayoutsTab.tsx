import { useState, type FormEvent } from 'react';
import { errorMessage } from '@/core/api';
import { formatDateTime } from '@/core/lib/dates';
import { toast } from '@/core/lib/toast';
import { useMutation } from '@/core/lib/useMutation';
import { Button, Card, CardContent, CardHeader, CardTitle, DecimalInput, EmptyState, Field, Input, TableHead } from '@/core/ui';
import { Select } from '@/core/ui/Select';
import { affiliatesApi } from './api';
import { PAYOUT_RULE, formatCents, payloadOf, readPayoutAmount, type AffiliatePayout } from './affiliateRules';

const METHODS = [
  ['eft', 'EFT'],
  ['paypal', 'PayPal'],
  ['other', 'Other'],
];

export function PayoutsTab({
  payouts,
  balanceCents,
  currency,
  loading,
  onChanged,
}: {
  payouts: AffiliatePayout[];
  balanceCents: number;
  currency: string;
  loading: boolean;
  onChanged: () => void;
}) {
  const [amount, setAmount] = useState('');
  const [method, setMethod] = useState('eft');
  const [destination, setDestination] = useState('');
  const request = useMutation(affiliatesApi.requestAffiliatePayout);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const cents = readPayoutAmount(amount);
    if (cents === null) {
      toast({
        title: 'Failed to request payout',
        description: 'Enter an amount in rand above zero, with at most two decimals',
        variant: 'destructive',
      });
      return;
    }
    const result = await request.run({ amount_cents: cents, method, destination: destination.trim() });
    if (!result.ok) {
      if (result.error !== undefined)
        toast({
          title: 'Failed to request payout',
          description: errorMessage(result.error, 'Please try again'),
          variant: 'destructive',
        });
      return;
    }
    const payout = payloadOf<AffiliatePayout>(result.value);
    toast({ title: 'Payout requested', description: formatCents(payout.amount_cents ?? cents, payout.currency || currency) });
    setAmount('');
    setDestination('');
    onChanged();
  };

  return (
    <div className="space-y-4">
      <Card>
        <CardHeader>
          <CardTitle>Request Payout</CardTitle>
        </CardHeader>
        <CardContent>
          <form className="grid gap-4 md:grid-cols-3" onSubmit={submit}>
            <Field label="Amount (R)" htmlFor="payout-amount">
              <DecimalInput id="payout-amount" rule={PAYOUT_RULE} placeholder="e.g. 250,00" value={amount} onChange={setAmount} />
            </Field>
            <Field label="Method" htmlFor="payout-method">
              <Select id="payout-method" value={method} onChange={(e) => setMethod(e.target.value)}>
                {METHODS.map(([value, label]) => (
                  <option key={value} value={value}>
                    {label}
                  </option>
                ))}
              </Select>
            </Field>
            <Field label="Destination (optional)" htmlFor="payout-destination">
              <Input
                id="payout-destination"
                placeholder="email/account"
                value={destination}
                onChange={(e) => setDestination(e.target.value)}
              />
            </Field>
            <div className="flex items-center gap-4 md:col-span-3">
              <Button type="submit" disabled={request.pending}>
                Request
              </Button>
              <span className="text-sm text-muted-foreground">Available: {formatCents(balanceCents, currency)}</span>
            </div>
          </form>
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Payout Requests</CardTitle>
        </CardHeader>
        <CardContent className="overflow-x-auto">
          <table className="w-full text-sm">
            <TableHead columns={['Requested', 'Amount', 'Method', 'Destination', 'Status', 'Processed']} />
            <tbody>
              {payouts.map((p, i) => (
                <tr key={p.id ?? i} className="border-b border-border last:border-0">
                  <td className="px-4 py-3">{formatDateTime(p.requested_at || p.created_at, '-')}</td>
                  <td className="px-4 py-3">{formatCents(p.amount_cents, p.currency || currency)}</td>
                  <td className="px-4 py-3">{(p.method ?? '').toUpperCase() || '-'}</td>
                  <td className="px-4 py-3">{p.destination || '-'}</td>
                  <td className="px-4 py-3">{p.status ?? '-'}</td>
                  <td className="px-4 py-3">{formatDateTime(p.processed_at, '-')}</td>
                </tr>
              ))}
            </tbody>
          </table>
          {!loading && payouts.length === 0 ? <EmptyState title="No payouts yet." /> : null}
        </CardContent>
      </Card>
    </div>
  );
}
