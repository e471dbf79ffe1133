import { useEffect, useMemo, useRef, useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { ArrowLeft, Plus } from 'lucide-react';
import { fieldErrors } from '@/core/api';
import { todayLocal } from '@/core/lib/dates';
import { toast } from '@/core/lib/toast';
import { invalidate, useEntity } from '@/core/lib/useEntity';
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
import { documentTotals, dueDateByTerms, portfolioCurrency } from './invoiceRules';
import { useClientList } from './useEditorLists';

function initialForm(currency: string, clientId: string): CreateForm {
  const issue = todayLocal();
  return {
    client_id: clientId,
    // Filled with the series' proposal once it arrives; the service takes the number on create.
    invoice_number: '',
    issue_date: issue,
    due_date: issue,
    tax_rate: 0,
    discount_amount: '',
    currency,
    notes: '',
    terms: '',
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

  const numbering = useEntity(
    portfolioId === undefined ? null : ['invoice-numbering', portfolioId],
    portfolioId === undefined ? null : () => invoicesApi.numbering(portfolioId),
  );
  const proposed = numbering.data?.proposed_number ?? '';
  const defaultTerms = numbering.data?.default_terms ?? '';
  // The proposal and the business's terms fill the fields the user has not typed in.
  const shownProposal = useRef('');
  useEffect(() => {
    if (!numbering.data) return;
    const previous = shownProposal.current;
    shownProposal.current = proposed;
    setForm((f) => ({
      ...f,
      invoice_number: f.invoice_number === '' || f.invoice_number === previous ? proposed : f.invoice_number,
      terms: f.terms === '' ? defaultTerms : f.terms,
    }));
  }, [numbering.data, proposed, defaultTerms]);

  useEffect(() => {
    if (queryClient) setForm((f) => ({ ...f, client_id: queryClient }));
  }, [queryClient, clientList.clients]);

  const currency = form.currency;
  const totals = useMemo(() => documentTotals(form.lines, form.tax_rate, form.discount_amount, form.prices_include_vat), [form]);
  const client = clientList.clients.find((c) => String(c.id) === form.client_id);
  const clientTerms = client?.payment_terms;
  // The client's payment terms date the invoice's due day; a due date typed afterwards stays.
  useEffect(() => {
    if (clientTerms !== undefined) setForm((f) => ({ ...f, due_date: dueDateByTerms(f.issue_date, clientTerms) }));
  }, [form.client_id, clientTerms]);

  const creation = useMutation(
    async (body: CreateForm) =>
      createWithFreshNumber(
        body,
        (attempt) => invoicesApi.create(requireId(), createBody(attempt, shownProposal.current)),
        (fresh) => {
          setForm((f) => ({ ...f, invoice_number: fresh }));
          toast({ title: 'Invoice number changed', description: `The number typed was in use; the invoice is ${fresh}.` });
        },
      ),
    [requireId],
    { errorMessage: 'Failed to create invoice' },
  );
  const [refused, setRefused] = useState<Record<string, string>>({});

  const setIssueDate = (issue: string) =>
    setForm((f) => ({ ...f, issue_date: issue, due_date: dueDateByTerms(issue, clientTerms ?? 0) }));

  const submit = async () => {
    const found = lineProblems(form.lines, form.tax_rate, form.discount_amount);
    setProblem(found);
    if (found || portfolioId === undefined) return;
    const result = await creation.run(form);
    setRefused(result.ok ? {} : fieldErrors(result.error));
    if (result.ok) {
      invalidate(['invoice-numbering']);
      navigate('/billing');
    }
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
              <Field label="Invoice Number" htmlFor="invoice-number">
                <Input
                  id="invoice-number"
                  aria-describedby="invoice-number-hint"
                  value={form.invoice_number}
                  onChange={(e) => setForm((f) => ({ ...f, invoice_number: e.target.value }))}
                />
                <p id="invoice-number-hint" className="text-xs text-muted-foreground">
                  The next number of the series, taken when the invoice is saved. Type another unused number to use it instead.
                </p>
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
              <>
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
                <label className="mt-2 flex items-center gap-2 text-sm">
                  <input
                    type="checkbox"
                    checked={form.prices_include_vat ?? false}
                    onChange={(e) => setForm((f) => ({ ...f, prices_include_vat: e.target.checked }))}
                  />
                  Prices include VAT
                </label>
              </>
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
