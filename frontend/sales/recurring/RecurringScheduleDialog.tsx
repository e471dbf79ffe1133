import { useState } from 'react';
import { todayLocal } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { useEntity } from '@/core/lib/useEntity';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { Field, FormDialog, Input } from '@/core/ui';
import { Select } from '@/core/ui/Select';
import { catalogueApi, readEntries } from '@/sales/catalogue/api';
import ClientPicker from '@/sales/clients/ClientPicker';
import { invoicesApi } from '@/sales/invoices/api';
import { FREQUENCIES, recurringApi, scheduleBody, type Frequency, type RecurringPass } from './api';

type Form = Parameters<typeof scheduleBody>[0];

const EMPTY: Form = {
  source: 'invoice',
  invoiceId: '',
  productId: '',
  clientId: '',
  frequency: 'monthly',
  dayOfMonth: '',
  startDate: todayLocal(),
  ends: 'never',
  endDate: '',
  count: '',
  dueDays: '30',
  delivery: 'draft',
};

/** A new schedule from an invoice or a recurring catalogue entry; the dates already due are made at once. */
export default function RecurringScheduleDialog({
  open,
  onClose,
  onCreated,
}: {
  open: boolean;
  onClose: () => void;
  onCreated: (pass: RecurringPass) => void;
}) {
  const { portfolioId, requireId } = usePortfolioScope();
  const [form, setForm] = useState<Form>(EMPTY);
  const set = (patch: Partial<Form>) => setForm((f) => ({ ...f, ...patch }));
  const invoices = useEntity(
    open && portfolioId !== undefined ? ['invoices', portfolioId, 'recurring-source'] : null,
    () => invoicesApi.list(requireId(), { page: 1, per_page: 100 }),
    { errorMessage: 'Failed to load invoices' },
  );
  const entries = useEntity(
    open && portfolioId !== undefined ? ['catalogue', portfolioId, 'recurring-source'] : null,
    async () => readEntries(await catalogueApi.entries.list(requireId(), { billing_type: 'recurring', status: 'active' })),
    { errorMessage: 'Failed to load the catalogue' },
  );
  const creating = useMutation((body: ReturnType<typeof scheduleBody>) => recurringApi.create(requireId(), body), [requireId], {
    errorMessage: 'Failed to create the schedule',
  });
  const submit = async () => {
    const result = await creating.run(scheduleBody(form));
    if (!result.ok) return;
    setForm(EMPTY);
    onCreated(result.value.pass);
  };
  const chosen = form.source === 'invoice' ? form.invoiceId : form.productId && form.clientId;

  return (
    <FormDialog
      open={open}
      title="New recurring invoice"
      description="Each due date makes one invoice from the one chosen here."
      busy={creating.pending}
      error={creating.error}
      submitLabel={creating.pending ? 'Creating…' : 'Create schedule'}
      submitDisabled={!chosen || !form.startDate}
      onClose={() => {
        creating.reset();
        onClose();
      }}
      onSubmit={submit}
    >
      <Field label="Repeat" htmlFor="recurring-source">
        <Select
          id="recurring-source"
          value={form.source}
          onChange={(e) => set({ source: e.target.value === 'product' ? 'product' : 'invoice' })}
        >
          <option value="invoice">An invoice</option>
          <option value="product">A recurring catalogue entry</option>
        </Select>
      </Field>
      {form.source === 'invoice' ? (
        <Field label="Invoice" htmlFor="recurring-invoice">
          <Select id="recurring-invoice" value={form.invoiceId} onChange={(e) => set({ invoiceId: e.target.value })}>
            <option value="">Choose an invoice…</option>
            {(invoices.data?.items ?? []).map((invoice) => (
              <option key={invoice.id} value={invoice.id}>
                {`${invoice.invoice_number} — ${invoice.client_company || invoice.client_name} — ${formatMoney(invoice.total_amount, invoice.currency)}`}
              </option>
            ))}
          </Select>
        </Field>
      ) : (
        <>
          <Field label="Catalogue entry" htmlFor="recurring-product">
            <Select id="recurring-product" value={form.productId} onChange={(e) => set({ productId: e.target.value })}>
              <option value="">Choose an entry billed recurring…</option>
              {(entries.data ?? []).map((entry) => (
                <option key={entry.id} value={entry.id}>
                  {`${entry.name}${entry.sku ? ` (${entry.sku})` : ''} — ${formatMoney(entry.price, entry.currency)} ${entry.billing_period}`}
                </option>
              ))}
            </Select>
          </Field>
          <Field label="Client">
            <ClientPicker value={form.clientId || undefined} onChange={(id) => set({ clientId: id })} label="Client to bill" />
          </Field>
        </>
      )}
      <div className="grid gap-3 sm:grid-cols-2">
        <Field label="Frequency" htmlFor="recurring-frequency">
          <Select
            id="recurring-frequency"
            value={form.frequency}
            onChange={(e) => set({ frequency: e.target.value as Frequency | '' })}
          >
            {form.source === 'product' && <option value="">The entry's own period</option>}
            {FREQUENCIES.map((f) => (
              <option key={f.value} value={f.value}>
                {f.label}
              </option>
            ))}
          </Select>
        </Field>
        {form.frequency !== 'weekly' && (
          <Field label="Day of the month" htmlFor="recurring-day">
            <Input
              id="recurring-day"
              inputMode="numeric"
              placeholder="The start date's day"
              value={form.dayOfMonth}
              onChange={(e) => set({ dayOfMonth: e.target.value })}
            />
          </Field>
        )}
        <Field label="Start date" htmlFor="recurring-start">
          <Input id="recurring-start" type="date" value={form.startDate} onChange={(e) => set({ startDate: e.target.value })} />
        </Field>
        <Field label="Days to pay" htmlFor="recurring-due">
          <Input id="recurring-due" inputMode="numeric" value={form.dueDays} onChange={(e) => set({ dueDays: e.target.value })} />
        </Field>
        <Field label="Ends" htmlFor="recurring-ends">
          <Select id="recurring-ends" value={form.ends} onChange={(e) => set({ ends: e.target.value as Form['ends'] })}>
            <option value="never">Never</option>
            <option value="date">On a date</option>
            <option value="count">After a number of invoices</option>
          </Select>
        </Field>
        {form.ends === 'date' && (
          <Field label="End date" htmlFor="recurring-end">
            <Input id="recurring-end" type="date" value={form.endDate} onChange={(e) => set({ endDate: e.target.value })} />
          </Field>
        )}
        {form.ends === 'count' && (
          <Field label="Number of invoices" htmlFor="recurring-count">
            <Input id="recurring-count" inputMode="numeric" value={form.count} onChange={(e) => set({ count: e.target.value })} />
          </Field>
        )}
      </div>
      <Field label="Each invoice" htmlFor="recurring-delivery">
        <Select
          id="recurring-delivery"
          value={form.delivery}
          onChange={(e) => set({ delivery: e.target.value === 'send' ? 'send' : 'draft' })}
        >
          <option value="draft">Is kept as a draft to check and send</option>
          <option value="send">Is issued and e-mailed to the client with its PDF</option>
        </Select>
      </Field>
    </FormDialog>
  );
}
