import { useState } from 'react';
import { fieldErrors } from '@/core/api';
import { formatDate, todayLocal } from '@/core/lib/dates';
import { decimalProblem, decimalText, formatMoney } from '@/core/lib/money';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import { Permitted } from '@/core/permissions/PermissionState';
import { Button, Card, CardContent, CardHeader, CardTitle, DecimalInput, Field, Input } from '@/core/ui';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { ErrorBanner, FieldMessages, SuccessBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { invoicesApi } from './api';
import { PAYMENT_METHODS, ReversePaymentDialog, type ReversiblePayment } from './PaymentDialogs';
import type { Invoice } from './invoiceRules';

// Payments the service records itself: from the client's credit, or through a gateway.
const OTHER_METHODS: Record<string, string> = { credit: 'Credit', gateway: 'Online payment' };
const methodLabel = (method: unknown) =>
  PAYMENT_METHODS.find((m) => m.value === method)?.label ?? OTHER_METHODS[String(method)] ?? String(method ?? '');

/** Typed amount text as the service reads it, when above zero with at most two decimals. */
function typedAmount(text: string): string | null {
  return decimalProblem(text, PAYMENT_RULE) === null ? decimalText(text) : null;
}
const PAYMENT_RULE = { min: 0, aboveMin: true, decimals: 2, required: true };

/** "Payments & Credits": record a payment received elsewhere, or settle part from the client's credit. */
export default function PaymentsCard({
  portfolioId,
  invoice,
  currency,
  onChanged,
}: {
  portfolioId: string | number;
  invoice: Invoice;
  currency: string;
  onChanged: () => void;
}) {
  const clientId = invoice.client_id;
  const credit = useResource(clientId === null ? null : () => invoicesApi.clientCredit(portfolioId, clientId), [
    portfolioId,
    clientId,
  ]);
  const [payAmount, setPayAmount] = useState('');
  const [payDate, setPayDate] = useState(todayLocal());
  const [method, setMethod] = useState('cash');
  const [notes, setNotes] = useState('');
  const [payDone, setPayDone] = useState<string | null>(null);
  const [payRefused, setPayRefused] = useState<Record<string, string>>({});
  const [creditAmount, setCreditAmount] = useState('');
  const [creditDate, setCreditDate] = useState(todayLocal());
  const [creditDone, setCreditDone] = useState<string | null>(null);
  const [reversing, setReversing] = useState<ReversiblePayment | null>(null);
  const [confirmingDate, setConfirmingDate] = useState(false);
  const issued = String(invoice.issue_date ?? '');

  const payment = useMutation(
    async (confirmed: boolean) => {
      const amount = typedAmount(payAmount);
      if (amount === null) throw new Error('Enter an amount above zero with at most two decimals.');
      const body = {
        amount,
        payment_date: payDate,
        payment_method: method,
        ...(notes.trim() ? { notes: notes.trim() } : {}),
        ...(confirmed ? { confirm_before_invoice_date: true } : {}),
      };
      return invoicesApi.recordPayment(portfolioId, invoice.id, body);
    },
    [portfolioId, invoice.id],
    { errorMessage: 'Failed to record payment' },
  );
  const application = useMutation(
    async () => {
      const amount = typedAmount(creditAmount);
      if (amount === null) throw new Error('Enter an amount above zero with at most two decimals.');
      return invoicesApi.applyCredit(portfolioId, invoice.id, { amount, ...(creditDate ? { payment_date: creditDate } : {}) });
    },
    [portfolioId, invoice.id],
    { errorMessage: 'Failed to apply credit' },
  );

  const record = async (confirmed = false) => {
    setPayDone(null);
    // Money received before the invoice was made is unusual: the user says it is right.
    if (!confirmed && issued && payDate < issued) {
      setConfirmingDate(true);
      return;
    }
    setConfirmingDate(false);
    const result = await payment.run(confirmed);
    setPayRefused(result.ok ? {} : fieldErrors(result.error));
    if (!result.ok) return;
    setPayDone('Payment recorded');
    setPayAmount('');
    setNotes('');
    setPayDate(todayLocal());
    onChanged();
    credit.reload();
  };
  const apply = async () => {
    setCreditDone(null);
    const result = await application.run();
    if (!result.ok) return;
    setCreditDone('Credit applied');
    setCreditAmount('');
    setCreditDate(todayLocal());
    onChanged();
    credit.reload();
  };
  const balanceText = credit.data === undefined ? '—' : formatMoney(credit.data, currency);

  return (
    <Card>
      <CardHeader>
        <CardTitle>Payments &amp; Credits</CardTitle>
        {clientId ? <p className="text-sm text-muted-foreground">Available Credit: {balanceText}</p> : null}
      </CardHeader>
      <CardContent className="space-y-6">
        <dl className="grid grid-cols-2 gap-2 text-sm">
          <dt className="text-muted-foreground">Amount Paid</dt>
          <dd data-testid="amount-paid">{formatMoney(invoice.amount_paid, currency)}</dd>
          {Number(invoice.credited_amount) > 0 ? (
            <>
              <dt className="text-muted-foreground">Credit Notes</dt>
              <dd data-testid="credited-amount">{formatMoney(invoice.credited_amount, currency)}</dd>
            </>
          ) : null}
          <dt className="text-muted-foreground">Balance Due</dt>
          <dd data-testid="balance-due" className="font-semibold">
            {formatMoney(invoice.balance_due, currency)}
          </dd>
        </dl>
        {(invoice.payments ?? []).length > 0 ? (
          <ul className="space-y-1 text-sm" aria-label="Recorded payments">
            {(invoice.payments ?? []).map((p, index) => (
              <li key={p.id ?? index} className="flex flex-wrap items-center justify-between gap-2">
                <span className={p.reversed ? 'line-through' : undefined}>
                  {formatDate(p.payment_date)} · {methodLabel(p.payment_method)}
                </span>
                <span className="flex items-center gap-2">
                  <span className={p.reversed ? 'line-through' : undefined}>{formatMoney(p.amount, currency)}</span>
                  {p.reversed ? null : (
                    <Permitted permission="Invoice.update">
                      <Button
                        variant="outline"
                        size="sm"
                        aria-label={`Reverse payment of ${formatMoney(p.amount, currency)} on ${formatDate(p.payment_date)}`}
                        onClick={() => setReversing(p)}
                      >
                        Reverse
                      </Button>
                    </Permitted>
                  )}
                </span>
                {p.reversal ? (
                  <span className="w-full text-xs text-muted-foreground">
                    Reversed {formatDate(p.reversal.reversal_date)}: {p.reversal.reason}
                  </span>
                ) : null}
              </li>
            ))}
          </ul>
        ) : null}

        <Permitted permission="Invoice.update">
          <section className="space-y-3" aria-labelledby="record-payment-title">
            <h4 id="record-payment-title" className="font-medium">
              Record Payment
            </h4>
            <div className="grid gap-3 sm:grid-cols-2">
              <Field label="Amount" htmlFor="payment-amount">
                <DecimalInput id="payment-amount" rule={PAYMENT_RULE} value={payAmount} onChange={setPayAmount} />
              </Field>
              <Field label="Date" htmlFor="payment-date">
                <Input id="payment-date" type="date" value={payDate} onChange={(e) => setPayDate(e.target.value)} />
              </Field>
              <Field label="Method" htmlFor="payment-method">
                <Select id="payment-method" value={method} onChange={(e) => setMethod(e.target.value)}>
                  {PAYMENT_METHODS.map((m) => (
                    <option key={m.value} value={m.value}>
                      {m.label}
                    </option>
                  ))}
                </Select>
              </Field>
              <Field label="Notes" htmlFor="payment-notes">
                <Input id="payment-notes" placeholder="optional" value={notes} onChange={(e) => setNotes(e.target.value)} />
              </Field>
            </div>
            <ErrorBanner message={payment.error} />
            <FieldMessages errors={payment.error ? payRefused : {}} />
            <SuccessBanner message={payDone} />
            <Button disabled={payment.pending || !payAmount || !payDate} onClick={() => void record()}>
              {payment.pending ? 'Recording…' : 'Record Payment'}
            </Button>
          </section>
        </Permitted>

        {clientId ? (
          <Permitted permission="Invoice.update">
            <section className="space-y-3" aria-labelledby="apply-credit-title">
              <h4 id="apply-credit-title" className="font-medium">
                Apply Credit
              </h4>
              <div className="grid gap-3 sm:grid-cols-2">
                <Field label="Credit Amount" htmlFor="credit-amount">
                  <DecimalInput id="credit-amount" rule={PAYMENT_RULE} value={creditAmount} onChange={setCreditAmount} />
                </Field>
                <Field label="Credit Date" htmlFor="credit-date">
                  <Input id="credit-date" type="date" value={creditDate} onChange={(e) => setCreditDate(e.target.value)} />
                </Field>
              </div>
              {credit.data !== undefined ? (
                <p className="text-sm text-muted-foreground">Available credit: {balanceText}</p>
              ) : null}
              <ErrorBanner message={application.error} />
              <SuccessBanner message={creditDone} />
              <Button variant="outline" disabled={application.pending || !creditAmount} onClick={() => void apply()}>
                {application.pending ? 'Applying…' : 'Apply Credit'}
              </Button>
            </section>
          </Permitted>
        ) : null}
      </CardContent>
      <ConfirmDialog
        open={confirmingDate}
        title="Payment before the invoice date?"
        text={`The payment date ${formatDate(payDate)} is before the invoice date ${formatDate(issued)}. Record it anyway?`}
        confirmLabel="Record payment"
        busyLabel="Recording…"
        busy={payment.pending}
        onCancel={() => setConfirmingDate(false)}
        onConfirm={() => void record(true)}
      />
      <ReversePaymentDialog
        portfolioId={portfolioId}
        invoice={invoice}
        payment={reversing}
        onClose={() => setReversing(null)}
        onReversed={() => {
          setReversing(null);
          onChanged();
          credit.reload();
        }}
      />
    </Card>
  );
}
