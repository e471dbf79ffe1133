import { useMemo, type Dispatch, type SetStateAction } from 'react';
import { useNavigate } from 'react-router';
import { Plus } from 'lucide-react';
import { Button, Card, CardContent, CardHeader, CardTitle, Field, Input, Textarea } from '@/core/ui';
import ClientPicker from '@/sales/clients/ClientPicker';
import { emptyLine, parsePrice, type EditorLine } from '@/sales/invoices/invoiceForms';
import { documentTotals } from '@/sales/invoices/invoiceRules';
import InvoicePreview from '@/sales/invoices/InvoicePreview';
import LineItem from '@/sales/invoices/LineItem';
import { useClientList, useServiceEntries } from '@/sales/invoices/useEditorLists';
import { expiryAfterIssueChange, type QuoteForm } from './quoteRules';

/** The cards both quote editors share: details, items, additional information and the preview. */
export default function QuoteEditorCards({
  portfolioId,
  form,
  setForm,
  currency,
  locked = false,
  clientRequired,
  emptyText,
  problem,
  footer,
}: {
  portfolioId: string | number | undefined;
  form: QuoteForm;
  setForm: Dispatch<SetStateAction<QuoteForm>>;
  currency: string;
  locked?: boolean;
  clientRequired: boolean;
  emptyText: string;
  problem: string | null;
  footer: React.ReactNode;
}) {
  const navigate = useNavigate();
  const clientList = useClientList(portfolioId);
  const services = useServiceEntries(portfolioId);
  const totals = useMemo(() => documentTotals(form.lines, form.tax_rate, form.discount_amount), [form]);
  const client = clientList.clients.find((c) => String(c.id) === form.client_id);
  const setLine = (index: number, line: EditorLine) =>
    setForm((f) => ({ ...f, lines: f.lines.map((current, i) => (i === index ? line : current)) }));
  const setIssueDate = (issue: string) =>
    setForm((f) => ({ ...f, issue_date: issue, expiry_date: expiryAfterIssueChange(issue, f.expiry_date) }));

  return (
    <div className="grid gap-6 xl:grid-cols-3">
      <div className="space-y-6 xl:col-span-2">
        {/* A disabled fieldset disables every control inside it: the locked quote stays read-only. */}
        <fieldset disabled={locked} className="space-y-6">
          <Card>
            <CardHeader>
              <CardTitle>Quote Details</CardTitle>
            </CardHeader>
            <CardContent className="grid gap-4 md:grid-cols-2">
              <div className="space-y-1.5 md:col-span-2">
                <p className="text-sm font-medium leading-none">{clientRequired ? 'Client *' : 'Client'}</p>
                <div className="flex gap-2">
                  <ClientPicker
                    value={form.client_id || undefined}
                    placeholder="Select a client"
                    label="Client"
                    onChange={(id) => setForm((f) => ({ ...f, client_id: id }))}
                  />
                  <Button variant="outline" onClick={() => navigate('/clients')}>
                    Manage Clients
                  </Button>
                </div>
              </div>
              <Field label={clientRequired ? 'Issue Date *' : 'Issue Date'} htmlFor="quote-issue-date">
                <Input id="quote-issue-date" type="date" value={form.issue_date} onChange={(e) => setIssueDate(e.target.value)} />
              </Field>
              <Field label="Expiry Date" htmlFor="quote-expiry-date">
                <Input
                  id="quote-expiry-date"
                  type="date"
                  value={form.expiry_date}
                  onChange={(e) => setForm((f) => ({ ...f, expiry_date: e.target.value }))}
                />
              </Field>
            </CardContent>
          </Card>

          <Card>
            <CardHeader className="flex-row items-center justify-between">
              <CardTitle>Quote Items</CardTitle>
              <Button variant="outline" size="sm" onClick={() => setForm((f) => ({ ...f, lines: [...f.lines, emptyLine()] }))}>
                <Plus className="h-4 w-4" aria-hidden="true" /> Add Item
              </Button>
            </CardHeader>
            <CardContent className="space-y-3">
              {form.lines.map((line, index) => (
                <LineItem
                  key={line.key}
                  line={line}
                  index={index}
                  currency={currency}
                  entries={services.entries}
                  entriesLoading={services.loading}
                  canRemove={form.lines.length > 1}
                  error={problem !== null && line.description.trim() === '' && line.unit_price > 0}
                  onChange={(next) => setLine(index, { ...next, service_id: undefined })}
                  onRemove={() => setForm((f) => ({ ...f, lines: f.lines.filter((_, i) => i !== index) }))}
                  onOpenServices={services.ensure}
                />
              ))}
            </CardContent>
          </Card>

          <Card>
            <CardHeader>
              <CardTitle>Additional Information</CardTitle>
            </CardHeader>
            <CardContent className="grid gap-4 md:grid-cols-2">
              <Field label="Tax Rate (%)" htmlFor="quote-tax">
                <Input
                  id="quote-tax"
                  type="number"
                  min={0}
                  max={100}
                  step="0.01"
                  value={form.tax_rate}
                  onChange={(e) => setForm((f) => ({ ...f, tax_rate: Math.min(100, parsePrice(e.target.value)) }))}
                />
              </Field>
              <Field label="Discount Amount" htmlFor="quote-discount">
                <Input
                  id="quote-discount"
                  type="number"
                  min={0}
                  step="0.01"
                  value={form.discount_amount}
                  onChange={(e) => setForm((f) => ({ ...f, discount_amount: parsePrice(e.target.value) }))}
                />
              </Field>
              <Field label="Terms" htmlFor="quote-terms">
                <Input id="quote-terms" value={form.terms} onChange={(e) => setForm((f) => ({ ...f, terms: e.target.value }))} />
              </Field>
              <Field label="Notes" htmlFor="quote-notes">
                <Textarea
                  id="quote-notes"
                  rows={3}
                  value={form.notes}
                  onChange={(e) => setForm((f) => ({ ...f, notes: e.target.value }))}
                />
              </Field>
            </CardContent>
          </Card>
        </fieldset>
        {footer}
      </div>
      <InvoicePreview
        title="Quote Preview"
        secondDateLabel="Expiry Date"
        emptyText={emptyText}
        number=""
        issueDate={form.issue_date}
        dueDate={form.expiry_date}
        client={client}
        lines={form.lines}
        totals={totals}
        taxPercent={form.tax_rate}
        discount={form.discount_amount}
        currency={currency}
      />
    </div>
  );
}
