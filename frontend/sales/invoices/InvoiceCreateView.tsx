import { useEffect, useMemo, useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { ArrowLeft, Plus } from 'lucide-react';
import { fieldErrors } from '@/core/api';
import { addDays, parseLocalDate, toLocalDateString, todayLocal } from '@/core/lib/dates';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { Button, Card, CardContent, CardHeader, CardTitle, Field, Input } from '@/core/ui';
import { ErrorBanner, FieldMessages } from '@/core/ui/Feedback';
import ClientCreateDialog from '@/sales/clients/ClientCreateDialog';
import ClientPicker from '@/sales/clients/ClientPicker';
import TaxRatePicker, { useTaxRateChoice } from '@/sales/tax/TaxRatePicker';
import { invoicesApi } from './api';
import { DocumentExtrasCard, DocumentItemsCard } from './DocumentEditorCards';
import { createWithFreshNumber } from './invoiceCreation';
import InvoicePreview from './InvoicePreview';
import { createBody, emptyLine, lineProblems, type CreateForm } from './invoiceForms';
import { documentTotals, dueDateAfterIssueChange, newInvoiceNumber, portfolioCurrency } from './invoiceRules';
import { useClientList } from './useEditorLists';

function initialForm(currency: string, clientId: string): CreateForm {
  const issue = todayLocal();
  return {
    client_id: clientId,
    invoice_number: newInvoiceNumber(),
    issue_date: issue,
    due_date: toLocalDateString(addDays(parseLocalDate(issue)!, 7)),
    tax_rate: 0,
    discount_amount: 0,
    currency,
    notes: '',
    terms: 'Net 7 days',
    lines: [emptyLine()],
  };
}

export default function InvoiceCreateView() {
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const { portfolio: currentPortfolio, portfolioId, requireId } = usePortfolioScope();
  const queryClient = params.get('client_id') ?? '';
  const [form, setForm] = useState<CreateForm>(() => initialForm(portfolioCurrency(currentPortfolio), queryClient));
  const [problem, setProblem] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  const clientList = useClientList(portfolioId);
  const tax = useTaxRateChoice(portfolioId, form.tax_rate, (value) => setForm((f) => ({ ...f, tax_rate: value })));

  useEffect(() => {
    if (queryClient) setForm((f) => ({ ...f, client_id: queryClient }));
  }, [queryClient, clientList.clients]);

  const currency = form.currency;
  const totals = useMemo(() => documentTotals(form.lines, form.tax_rate, form.discount_amount), [form]);
  const client = clientList.clients.find((c) => String(c.id) === form.client_id);

  const creation = useMutation(
    async (body: CreateForm) =>
      createWithFreshNumber(
        body,
        (attempt) => invoicesApi.create(requireId(), createBody(attempt)),
        (fresh) => setForm((f) => ({ ...f, invoice_number: fresh })),
      ),
    [requireId],
    { errorMessage: 'Failed to create invoice' },
  );
  const [refused, setRefused] = useState<Record<string, string>>({});

  const setIssueDate = (issue: string) =>
    setForm((f) => ({ ...f, issue_date: issue, due_date: dueDateAfterIssueChange(issue, f.due_date) }));

  const submit = async () => {
    const found = lineProblems(form.lines, form.tax_rate, form.discount_amount);
    setProblem(found);
    if (found || portfolioId === undefined) return;
    const result = await creation.run(form);
    setRefused(result.ok ? {} : fieldErrors(result.error));
    if (result.ok) navigate('/billing');
  };

  return (
    <div className="space-y-6">
      <div className="flex items-center gap-3">
        <Button variant="ghost" size="icon" aria-label="Back to billing" onClick={() => navigate('/billing')}>
          <ArrowLeft className="h-4 w-4" aria-hidden="true" />
        </Button>
        <h1 className="text-2xl font-semibold">Create Invoice</h1>
      </div>
      <div className="grid gap-6 xl:grid-cols-3">
        <div className="space-y-6 xl:col-span-2">
          <Card>
            <CardHeader>
              <CardTitle>Invoice Details</CardTitle>
            </CardHeader>
            <CardContent className="grid gap-4 md:grid-cols-2">
              <div className="space-y-1.5">
                <p className="text-sm font-medium leading-none">Client *</p>
                <div className="flex gap-2">
                  <ClientPicker
                    value={form.client_id || undefined}
                    placeholder="Select a client"
                    label="Client"
                    onChange={(id) => setForm((f) => ({ ...f, client_id: id }))}
                  />
                  <Button variant="outline" onClick={() => setAdding(true)}>
                    <Plus className="h-4 w-4" aria-hidden="true" /> New Client
                  </Button>
                </div>
              </div>
              <Field label="Invoice Number *" htmlFor="invoice-number">
                <Input id="invoice-number" readOnly value={form.invoice_number} />
              </Field>
              <Field label="Issue Date *" htmlFor="issue-date">
                <Input id="issue-date" type="date" value={form.issue_date} onChange={(e) => setIssueDate(e.target.value)} />
              </Field>
              <Field label="Due Date *" htmlFor="due-date">
                <Input
                  id="due-date"
                  type="date"
                  value={form.due_date}
                  onChange={(e) => setForm((f) => ({ ...f, due_date: e.target.value }))}
                />
              </Field>
            </CardContent>
          </Card>

          <DocumentItemsCard
            title="Invoice Items"
            portfolioId={portfolioId}
            form={form}
            setForm={setForm}
            currency={currency}
            problem={problem}
          />
          <DocumentExtrasCard
            form={form}
            setForm={setForm}
            termsLabel="Payment Terms"
            idPrefix=""
            taxField={
              <TaxRatePicker
                rates={tax.rates}
                loading={tax.loading}
                selectedKey={tax.selectedKey}
                percentage={form.tax_rate}
                onChange={(key, value) => {
                  tax.setSelectedKey(key);
                  setForm((f) => ({ ...f, tax_rate: value }));
                }}
              />
            }
          />

          <ErrorBanner message={problem} />
          <ErrorBanner message={creation.error ? `Failed to create invoice: ${creation.error}` : null} />
          <FieldMessages errors={refused} />
          <div className="flex justify-end gap-2">
            <Button variant="outline" onClick={() => navigate('/billing')}>
              Cancel
            </Button>
            <Button disabled={creation.pending || !form.client_id || !form.due_date} onClick={() => void submit()}>
              {creation.pending ? 'Creating...' : 'Create Invoice'}
            </Button>
          </div>
        </div>
        <InvoicePreview
          number={form.invoice_number}
          issueDate={form.issue_date}
          dueDate={form.due_date}
          client={client}
          lines={form.lines}
          totals={totals}
          taxPercent={form.tax_rate}
          discount={form.discount_amount}
          currency={currency}
        />
      </div>
      <ClientCreateDialog open={adding} onClose={() => setAdding(false)} onAdd={() => {}} />
    </div>
  );
}
