import { useEffect, useState } from 'react';
import { fieldErrors } from '@/core/api';
import { formatDate, todayLocal } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { useMutation } from '@/core/lib/useMutation';
import { Field, FormDialog, Input, Textarea } from '@/core/ui';
import { FieldMessages } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { invoicesApi } from './api';
import type { Invoice } from './invoiceRules';

type Id = string | number;

export const PAYMENT_METHODS = [
  { value: 'eft', label: 'EFT' },
  { value: 'cash', label: 'Cash' },
  { value: 'credit_card', label: 'Credit Card' },
];

/**
 * "Mark as Paid" asks first: the whole balance due is recorded as one payment on the date and by
 * the method chosen here, and nothing is recorded until the user confirms.
 */
export function MarkPaidDialog({
  portfolioId,
  invoice,
  onClose,
  onPaid,
}: {
  portfolioId: Id;
  invoice: Invoice | null;
  onClose: () => void;
  onPaid: (invoice: Invoice) => void;
}) {
  const [date, setDate] = useState(todayLocal());
  const [method, setMethod] = useState('eft');
  const [refused, setRefused] = useState<Record<string, string>>({});
  const payment = useMutation(
    (paid: Invoice) =>
      invoicesApi.recordPayment(portfolioId, paid.id, { amount: paid.balance_due, payment_date: date, payment_method: method }),
    [portfolioId, date, method],
    { errorMessage: 'Failed to mark as paid' },
  );
  useEffect(() => {
    if (invoice === null) return;
    setDate(todayLocal());
    setMethod('eft');
    setRefused({});
    payment.reset();
    // A new invoice opens the dialog afresh.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [invoice?.id]);

  const confirm = async () => {
    if (invoice === null) return;
    const result = await payment.run(invoice);
    setRefused(result.ok ? {} : fieldErrors(result.error));
    if (result.ok) onPaid(result.value);
  };
  return (
    <FormDialog
      open={invoice !== null}
      title="Mark as paid?"
      description={
        invoice
          ? `A payment of ${formatMoney(invoice.balance_due, invoice.currency)} settles invoice ${invoice.invoice_number}.`
          : undefined
      }
      busy={payment.pending}
      error={payment.error}
      submitLabel={payment.pending ? 'Recording…' : 'Record payment'}
      submitDisabled={!date}
      onClose={onClose}
      onSubmit={confirm}
    >
      <Field label="Payment date" htmlFor="mark-paid-date">
        <Input id="mark-paid-date" type="date" value={date} onChange={(e) => setDate(e.target.value)} />
      </Field>
      <Field label="Method" htmlFor="mark-paid-method">
        <Select id="mark-paid-method" value={method} onChange={(e) => setMethod(e.target.value)}>
          {PAYMENT_METHODS.map((m) => (
            <option key={m.value} value={m.value}>
              {m.label}
            </option>
          ))}
        </Select>
      </Field>
      <FieldMessages errors={payment.error ? refused : {}} />
    </FormDialog>
  );
}

export interface ReversiblePayment {
  id: number;
  amount: string;
  payment_date: string;
  payment_method: string;
  refundable: boolean;
}

/** Reversing a payment: the reason is required; the payment stays listed as reversed and the balance reopens. */
export function ReversePaymentDialog({
  portfolioId,
  invoice,
  payment,
  onClose,
  onReversed,
}: {
  portfolioId: Id;
  invoice: Invoice;
  payment: ReversiblePayment | null;
  onClose: () => void;
  onReversed: (invoice: Invoice) => void;
}) {
  const [reason, setReason] = useState('');
  const [date, setDate] = useState(todayLocal());
  const [refund, setRefund] = useState(true);
  const [refused, setRefused] = useState<Record<string, string>>({});
  const reversal = useMutation(
    (reversed: ReversiblePayment) =>
      invoicesApi.reversePayment(portfolioId, invoice.id, reversed.id, {
        reason: reason.trim(),
        reversal_date: date,
        ...(reversed.refundable && refund ? { refund: true } : {}),
      }),
    [portfolioId, invoice.id, reason, date, refund],
    { errorMessage: 'Failed to reverse payment' },
  );
  useEffect(() => {
    if (payment === null) return;
    setReason('');
    setDate(todayLocal());
    setRefund(true);
    setRefused({});
    reversal.reset();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [payment?.id]);

  const refunding = payment?.refundable === true && refund;
  const confirm = async () => {
    if (payment === null) return;
    const result = await reversal.run(payment);
    setRefused(result.ok ? {} : fieldErrors(result.error));
    if (result.ok) onReversed(result.value);
  };
  return (
    <FormDialog
      open={payment !== null}
      title="Reverse payment?"
      description={
        payment
          ? `The payment of ${formatMoney(payment.amount, invoice.currency)} on ${formatDate(payment.payment_date)} stays on record as reversed, and the invoice's balance reopens.`
          : undefined
      }
      busy={reversal.pending}
      error={reversal.error}
      submitLabel={reversal.pending ? 'Reversing…' : refunding ? 'Refund payment' : 'Reverse payment'}
      submitDisabled={reason.trim() === '' || !date}
      onClose={onClose}
      onSubmit={confirm}
    >
      {payment?.refundable ? (
        <label className="flex items-center gap-2 text-sm font-medium" htmlFor="reversal-refund">
          <input id="reversal-refund" type="checkbox" checked={refund} onChange={(e) => setRefund(e.target.checked)} />
          Refund the payer through Yoco
        </label>
      ) : null}
      {payment?.payment_method === 'gateway' && !refunding ? (
        <p className="text-sm text-muted-foreground">
          Reversing records that the money went back; refund the payer at the payment gateway as well.
        </p>
      ) : null}
      {payment?.payment_method === 'credit' ? (
        <p className="text-sm text-muted-foreground">The amount goes back to the client&apos;s credit.</p>
      ) : null}
      <Field label="Reason" htmlFor="reversal-reason">
        <Textarea id="reversal-reason" required value={reason} onChange={(e) => setReason(e.target.value)} />
      </Field>
      <Field label="Reversal date" htmlFor="reversal-date">
        <Input id="reversal-date" type="date" value={date} onChange={(e) => setDate(e.target.value)} />
      </Field>
      <FieldMessages errors={reversal.error ? refused : {}} />
    </FormDialog>
  );
}
