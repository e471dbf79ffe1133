// "Credit note" on an invoice: the whole invoice, or chosen lines by quantity or amount, with
// the reason and date; a credit beyond the balance due goes to client credit or a refund.
import { useEffect, useState } from 'react';
import { fieldErrors } from '@/core/api';
import { todayLocal } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import { DecimalInput, Field, FormDialog, Input, Textarea } from '@/core/ui';
import { ErrorBanner, FieldMessages } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { creditNotesApi, type CreditNote } from './api';
import { creditBody, type CreditForm, type LineChoice } from './creditNoteRules';

type Id = string | number;

const freshForm = (): CreditForm => ({ whole: false, choices: {}, reason: '', date: todayLocal(), excessTo: 'credit' });

export default function CreditNoteDialog({
  portfolioId,
  invoiceId,
  currency,
  open,
  onClose,
  onIssued,
}: {
  portfolioId: Id;
  invoiceId: Id;
  currency: string;
  open: boolean;
  onClose: () => void;
  onIssued: (note: CreditNote) => void;
}) {
  const creditable = useResource(open ? () => creditNotesApi.forInvoice(portfolioId, invoiceId) : null, [
    open,
    portfolioId,
    invoiceId,
  ]);
  const [form, setForm] = useState<CreditForm>(freshForm);
  const [problem, setProblem] = useState<string | null>(null);
  const [refused, setRefused] = useState<Record<string, string>>({});
  const issuing = useMutation(
    (body: Parameters<typeof creditNotesApi.issue>[2]) => creditNotesApi.issue(portfolioId, invoiceId, body),
    [portfolioId, invoiceId],
    { errorMessage: 'Failed to issue credit note' },
  );
  useEffect(() => {
    if (!open) return;
    setForm(freshForm());
    setProblem(null);
    setRefused({});
    issuing.reset();
    // Each opening starts afresh.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open]);

  const lines = creditable.data?.lines ?? [];
  const choose = (itemId: number, choice: LineChoice) =>
    setForm((previous) => ({ ...previous, choices: { ...previous.choices, [itemId]: choice } }));

  const submit = async () => {
    const made = creditBody(form, lines);
    setProblem(made.problem);
    if (!made.body) return;
    const result = await issuing.run(made.body);
    setRefused(result.ok ? {} : fieldErrors(result.error));
    if (result.ok) onIssued(result.value);
  };

  return (
    <FormDialog
      open={open}
      title="Credit note"
      description={
        creditable.data
          ? `Balance due ${formatMoney(creditable.data.balance_due, currency)}. A credit note is final once issued.`
          : undefined
      }
      busy={issuing.pending}
      error={problem ?? issuing.error}
      submitLabel={issuing.pending ? 'Issuing…' : 'Issue credit note'}
      submitDisabled={creditable.loading}
      onClose={onClose}
      onSubmit={submit}
    >
      <ErrorBanner message={creditable.error} />
      <label className="flex items-center gap-2 text-sm font-medium" htmlFor="credit-whole">
        <input
          id="credit-whole"
          type="checkbox"
          checked={form.whole}
          onChange={(event) => setForm((previous) => ({ ...previous, whole: event.target.checked }))}
        />
        Credit the whole invoice (all that remains uncredited)
      </label>
      {form.whole ? null : (
        <fieldset className="space-y-3">
          <legend className="text-sm font-medium">Lines to credit</legend>
          {lines.map((line) => {
            const choice = form.choices[line.invoice_item_id] ?? { mode: '', text: '' };
            const idBase = `credit-line-${line.invoice_item_id}`;
            return (
              <div key={line.invoice_item_id} className="grid gap-2 rounded-md border border-border p-2 sm:grid-cols-3">
                <div className="text-sm sm:col-span-3">
                  <span className="font-medium">{line.description}</span>{' '}
                  <span className="text-muted-foreground">
                    remaining: {line.quantity} · {formatMoney(line.net_amount, currency)} excl. VAT
                  </span>
                </div>
                <Field label={`Credit ${line.description} by`} htmlFor={`${idBase}-mode`}>
                  <Select
                    id={`${idBase}-mode`}
                    value={choice.mode}
                    onChange={(event) =>
                      choose(line.invoice_item_id, { mode: event.target.value as LineChoice['mode'], text: '' })
                    }
                  >
                    <option value="">Not credited</option>
                    <option value="quantity">Quantity</option>
                    <option value="amount">Amount excl. VAT</option>
                  </Select>
                </Field>
                {choice.mode ? (
                  <Field
                    label={choice.mode === 'quantity' ? `Quantity for ${line.description}` : `Amount for ${line.description}`}
                    htmlFor={`${idBase}-value`}
                  >
                    <DecimalInput
                      id={`${idBase}-value`}
                      value={choice.text}
                      rule={{ min: 0, decimals: choice.mode === 'amount' ? 2 : 3 }}
                      onChange={(text) => choose(line.invoice_item_id, { ...choice, text })}
                    />
                  </Field>
                ) : null}
              </div>
            );
          })}
        </fieldset>
      )}
      <Field label="Reason" htmlFor="credit-reason">
        <Textarea
          id="credit-reason"
          rows={2}
          placeholder="Goods returned, price corrected, service cancelled…"
          value={form.reason}
          onChange={(event) => setForm((previous) => ({ ...previous, reason: event.target.value }))}
        />
      </Field>
      <Field label="Credit note date" htmlFor="credit-date">
        <Input
          id="credit-date"
          type="date"
          value={form.date}
          onChange={(event) => setForm((previous) => ({ ...previous, date: event.target.value }))}
        />
      </Field>
      <Field label="Beyond the balance due" htmlFor="credit-excess">
        <Select
          id="credit-excess"
          value={form.excessTo}
          onChange={(event) => setForm((previous) => ({ ...previous, excessTo: event.target.value as CreditForm['excessTo'] }))}
        >
          <option value="credit">Keep as client credit</option>
          <option value="refund">Refund by EFT</option>
        </Select>
      </Field>
      <FieldMessages errors={issuing.error ? refused : {}} />
    </FormDialog>
  );
}
