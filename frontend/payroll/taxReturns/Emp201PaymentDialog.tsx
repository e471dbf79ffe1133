// Records a payment made against a finalised return: the date, amount and the payment
// reference; the books clear PAYE, UIF and SDL payable against the bank.
import { useEffect, useState } from 'react';
import type { Emp201Return } from '@/core/api/contract';
import { todayLocal } from '@/core/lib/dates';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { DecimalInput, Input, Label } from '@/core/ui';
import { FormDialog } from '@/core/ui/FormDialog';
import { taxReturnsApi } from './api';
import { monthName } from './returnRules';

export function Emp201PaymentDialog({
  open,
  ret,
  onClose,
  onPaid,
}: {
  open: boolean;
  ret: Emp201Return;
  onClose: () => void;
  onPaid: (updated: Emp201Return) => void;
}) {
  const { requireId } = usePortfolioScope();
  const [date, setDate] = useState(todayLocal());
  const [amount, setAmount] = useState('');
  const [reference, setReference] = useState('');
  const saving = useMutation(
    () => taxReturnsApi.recordPayment(requireId(), ret.period, { payment_date: date, amount, reference: reference.trim() }),
    [requireId, ret.period, date, amount, reference],
    { errorMessage: 'The payment could not be recorded.' },
  );
  const reset = saving.reset;
  useEffect(() => {
    if (!open) return;
    setDate(todayLocal());
    setAmount(ret.outstanding);
    setReference('');
    reset();
  }, [open, ret.outstanding, reset]);

  const submit = async () => {
    const result = await saving.run();
    if (result.ok) onPaid(result.value);
  };

  return (
    <FormDialog
      open={open}
      title="Record payment"
      description={`A payment to the revenue service against the return for ${monthName(ret.period)}.`}
      busy={saving.pending}
      error={saving.error}
      submitLabel={saving.pending ? 'Recording…' : 'Record payment'}
      submitDisabled={!date || !amount}
      onClose={onClose}
      onSubmit={submit}
    >
      <div className="space-y-1">
        <Label htmlFor="emp201-payment-date">Payment date</Label>
        <Input id="emp201-payment-date" type="date" value={date} onChange={(e) => setDate(e.target.value)} />
      </div>
      <div className="space-y-1">
        <Label htmlFor="emp201-payment-amount">Amount</Label>
        <DecimalInput id="emp201-payment-amount" value={amount} onChange={setAmount} />
      </div>
      <div className="space-y-1">
        <Label htmlFor="emp201-payment-reference">Payment reference</Label>
        <Input id="emp201-payment-reference" value={reference} maxLength={64} onChange={(e) => setReference(e.target.value)} />
      </div>
    </FormDialog>
  );
}
