// A gateway's payout reaching the bank: the bank takes the net, the fees are an expense, and the
// gateway's clearing account is cleared by the gross.
import { useState } from 'react';
import { errorMessage } from '@/core/api';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input, Label } from '@/core/ui';
import { ErrorBanner, SuccessBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import type { LedgerAccount } from '../accounts/accountRules';
import { payoutApi, type ClearingByGateway } from './api';

export function GatewayPayoutCard({
  banks,
  gateways,
  onRecorded,
}: {
  banks: LedgerAccount[];
  gateways: ClearingByGateway[];
  onRecorded: () => void;
}) {
  const { requireId } = usePortfolioScope();
  const [date, setDate] = useState('');
  const [amount, setAmount] = useState('');
  const [fees, setFees] = useState('0.00');
  const [bank, setBank] = useState('');
  const [reference, setReference] = useState('');
  const [gateway, setGateway] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const chosen = bank || String(banks.find((a) => a.account_name === 'Bank Account')?.id ?? banks[0]?.id ?? '');

  const record = async () => {
    setBusy(true);
    setError(null);
    setNotice(null);
    try {
      await payoutApi.record(requireId(), {
        date,
        amount,
        fees,
        bank_account_id: Number(chosen),
        reference: reference.trim(),
        ...(gateway ? { gateway_id: Number(gateway) } : {}),
      });
      setNotice('Gateway payout recorded.');
      setAmount('');
      setReference('');
      onRecorded();
    } catch (e) {
      setError(errorMessage(e, 'The payout could not be recorded.'));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Card>
      <CardHeader>
        <CardTitle>Gateway payouts</CardTitle>
        <CardDescription>When a payment gateway pays out to the bank, record the payout and the fees it kept.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-3">
        <ErrorBanner message={error ?? undefined} />
        <SuccessBanner message={notice ?? undefined} />
        <div className="flex flex-wrap items-end gap-3">
          {gateways.length > 0 && (
            <div className="space-y-1">
              <Label htmlFor="payout-gateway">Gateway</Label>
              <Select id="payout-gateway" value={gateway} onChange={(e) => setGateway(e.target.value)}>
                <option value="">Shared clearing account</option>
                {gateways.map((g) => (
                  <option key={g.id} value={g.id}>
                    {g.name}
                  </option>
                ))}
              </Select>
            </div>
          )}
          <div className="space-y-1">
            <Label htmlFor="payout-date">Payout date</Label>
            <Input id="payout-date" type="date" value={date} onChange={(e) => setDate(e.target.value)} />
          </div>
          <div className="space-y-1">
            <Label htmlFor="payout-amount">Gross payout</Label>
            <Input id="payout-amount" inputMode="decimal" value={amount} onChange={(e) => setAmount(e.target.value)} />
          </div>
          <div className="space-y-1">
            <Label htmlFor="payout-fees">Fees kept</Label>
            <Input id="payout-fees" inputMode="decimal" value={fees} onChange={(e) => setFees(e.target.value)} />
          </div>
          <div className="space-y-1">
            <Label htmlFor="payout-bank">Paid into</Label>
            <Select id="payout-bank" value={chosen} onChange={(e) => setBank(e.target.value)}>
              {banks.map((a) => (
                <option key={a.id} value={a.id}>
                  {a.account_code} {a.account_name}
                </option>
              ))}
            </Select>
          </div>
          <div className="space-y-1">
            <Label htmlFor="payout-reference">Reference</Label>
            <Input id="payout-reference" value={reference} onChange={(e) => setReference(e.target.value)} />
          </div>
          <Button onClick={() => void record()} disabled={busy || !date || !amount || !chosen}>
            Record payout
          </Button>
        </div>
      </CardContent>
    </Card>
  );
}
