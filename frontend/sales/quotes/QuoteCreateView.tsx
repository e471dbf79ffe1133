import { useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { ArrowLeft } from 'lucide-react';
import { fieldErrors } from '@/core/api';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { Button } from '@/core/ui';
import { ErrorBanner, FieldMessages } from '@/core/ui/Feedback';
import { lineProblems } from '@/sales/invoices/invoiceForms';
import { portfolioCurrency } from '@/sales/invoices/invoiceRules';
import { quotesApi } from './api';
import { createBody, newQuoteForm, type QuoteForm } from './quoteRules';
import QuoteEditorCards from './QuoteEditorCards';
import { listHandOver } from './handOver';

export default function QuoteCreateView() {
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const { portfolio: currentPortfolio, portfolioId, requireId } = usePortfolioScope();
  const [form, setForm] = useState<QuoteForm>(() => newQuoteForm(undefined, params.get('client_id') ?? ''));
  const [problem, setProblem] = useState<string | null>(null);
  const [refused, setRefused] = useState<Record<string, string>>({});
  const creation = useMutation((body: Record<string, unknown>) => quotesApi.create(requireId(), body), [requireId], {
    errorMessage: 'Failed to create quote',
  });

  const submit = async () => {
    const found = lineProblems(form.lines, form.tax_rate, form.discount_amount);
    setProblem(found);
    if (found || portfolioId === undefined) return;
    const result = await creation.run(createBody(form));
    setRefused(result.ok ? {} : fieldErrors(result.error));
    if (!result.ok) return;
    // The list (loaded afresh) shows the new quote.
    navigate('/quotes', { replace: true, state: listHandOver('Quote created successfully.') });
  };

  return (
    <div className="space-y-6">
      <div className="flex items-center gap-3">
        <Button variant="ghost" size="icon" aria-label="Back to billing" onClick={() => navigate('/billing')}>
          <ArrowLeft className="h-4 w-4" aria-hidden="true" />
        </Button>
        <div>
          <h1 className="text-2xl font-semibold">Create New Quote</h1>
          <p className="text-sm text-muted-foreground">Create a quotation for your client and send or email it for approval</p>
        </div>
      </div>
      <QuoteEditorCards
        portfolioId={portfolioId}
        form={form}
        setForm={setForm}
        currency={portfolioCurrency(currentPortfolio)}
        clientRequired
        emptyText="No items added"
        problem={problem}
        footer={
          <>
            <ErrorBanner message={problem} />
            <ErrorBanner message={creation.error} />
            <FieldMessages errors={refused} />
            <div className="flex justify-end gap-2">
              <Button variant="outline" onClick={() => navigate('/quotes')}>
                Cancel
              </Button>
              <Button disabled={creation.pending || !form.client_id} onClick={() => void submit()}>
                {creation.pending ? 'Creating...' : 'Create Quote'}
              </Button>
            </div>
          </>
        }
      />
    </div>
  );
}
