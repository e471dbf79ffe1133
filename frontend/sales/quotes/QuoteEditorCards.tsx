import { useMemo, type Dispatch, type SetStateAction } from 'react';
import { useNavigate } from 'react-router';
import { Button, Card, CardContent, CardHeader, CardTitle, DecimalInput, Field, Input } from '@/core/ui';
import ClientPicker from '@/sales/clients/ClientPicker';
import { DocumentExtrasCard, DocumentItemsCard } from '@/sales/invoices/DocumentEditorCards';
import { documentTotals } from '@/sales/invoices/invoiceRules';
import InvoicePreview from '@/sales/invoices/InvoicePreview';
import { useClientList } from '@/sales/invoices/useEditorLists';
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
  const totals = useMemo(() => documentTotals(form.lines, form.tax_rate, form.discount_amount, form.prices_include_vat), [form]);
  const client = clientList.clients.find((c) => String(c.id) === form.client_id);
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

          <DocumentItemsCard
            title="Quote Items"
            portfolioId={portfolioId}
            form={form}
            setForm={setForm}
            currency={currency}
            problem={problem}
            adjustLine={(line) => ({ ...line, service_id: undefined })}
          />
          <DocumentExtrasCard
            form={form}
            setForm={setForm}
            termsLabel="Terms"
            idPrefix="quote-"
            taxField={
              <>
                <Field label="Tax Rate (%)" htmlFor="quote-tax">
                  <DecimalInput
                    id="quote-tax"
                    rule={{ max: 100, decimals: 2 }}
                    value={form.tax_rate}
                    onChange={(text) => setForm((f) => ({ ...f, tax_rate: text }))}
                  />
                </Field>
                <label className="mt-2 flex items-center gap-2 text-sm">
                  <input
                    type="checkbox"
                    checked={form.prices_include_vat}
                    onChange={(e) => setForm((f) => ({ ...f, prices_include_vat: e.target.checked }))}
                  />
                  Prices include VAT
                </label>
              </>
            }
          />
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
