import { useEffect, useState } from 'react';
import { useNavigate, useParams } from 'react-router';
import { ArrowLeft, Lock } from 'lucide-react';
import { fieldErrors, isStaleVersion } from '@/core/api';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { useResource } from '@/core/lib/useResource';
import { toast } from '@/core/lib/toast';
import { Button } from '@/core/ui';
import { ErrorBanner, FieldMessages, SuccessBanner } from '@/core/ui/Feedback';
import { lineProblems } from '@/sales/invoices/invoiceForms';
import { quotesApi } from './api';
import { formFromQuote, isLocked, lockMessage, newQuoteForm, quoteStatus, updateBody, type QuoteForm } from './quoteRules';
import QuoteEditorCards from './QuoteEditorCards';
import { viewCurrency } from './quoteMoney';
import { Permitted } from '@/core/permissions/PermissionState';

export default function QuoteEditView() {
  const navigate = useNavigate();
  const { quoteId = '' } = useParams();
  const { portfolio: currentPortfolio, portfolioId, requireId } = usePortfolioScope();
  const [form, setForm] = useState<QuoteForm>(() => newQuoteForm());
  const [problem, setProblem] = useState<string | null>(null);
  const [refused, setRefused] = useState<Record<string, string>>({});
  const [saved, setSaved] = useState<string | null>(null);
  // Saved elsewhere since this copy was loaded: the form keeps what the user typed.
  const [stale, setStale] = useState(false);

  const loaded = useResource(
    portfolioId === undefined || !quoteId ? null : () => quotesApi.get(portfolioId, quoteId),
    [portfolioId, quoteId],
    { errorMessage: 'Failed to load quote' },
  );
  useEffect(() => {
    if (loaded.data) setForm(formFromQuote(loaded.data));
  }, [loaded.data]);

  const status = loaded.data ? quoteStatus(loaded.data) : 'draft';
  const locked = isLocked(status);
  const saving = useMutation(
    (body: Record<string, unknown>) => quotesApi.update(requireId(), quoteId, body),
    [requireId, quoteId],
    { errorMessage: 'Failed to update quote' },
  );

  const save = async () => {
    const found = lineProblems(form.lines, form.tax_rate, form.discount_amount);
    setProblem(found);
    setSaved(null);
    if (found || locked || portfolioId === undefined) return;
    const result = await saving.run({ ...updateBody(form), version: loaded.data?.version });
    setRefused(result.ok ? {} : fieldErrors(result.error));
    setStale(!result.ok && isStaleVersion(result.error));
    if (!result.ok) return;
    // Show what the service stored, not what was typed.
    if (result.value) loaded.setData(() => result.value);
    setSaved('Quote updated successfully');
    toast({ title: 'Quote updated successfully' });
  };

  return (
    <div className="space-y-6">
      <div className="flex items-center gap-3">
        <Button variant="ghost" size="icon" aria-label="Back to quotes" onClick={() => navigate('/quotes')}>
          <ArrowLeft className="h-4 w-4" aria-hidden="true" />
        </Button>
        <div>
          <h1 className="text-2xl font-semibold">Edit Quote</h1>
          <p className="text-sm text-muted-foreground">Update the quotation details and items</p>
        </div>
      </div>
      {loaded.loading && !loaded.data ? <p className="text-sm text-muted-foreground">Loading quote…</p> : null}
      <ErrorBanner message={loaded.error} />
      {locked ? (
        <p role="status" className="flex items-center gap-2 rounded-md border border-border bg-muted p-3 text-sm">
          <Lock className="h-4 w-4" aria-hidden="true" /> {lockMessage(status)}
        </p>
      ) : null}
      {loaded.data ? (
        <QuoteEditorCards
          portfolioId={portfolioId}
          form={form}
          setForm={setForm}
          currency={viewCurrency(currentPortfolio)}
          locked={locked}
          clientRequired={false}
          emptyText="No items"
          problem={problem}
          footer={
            <>
              <ErrorBanner message={problem} />
              <ErrorBanner message={saving.error} />
              {stale && saving.error ? (
                <Button
                  variant="outline"
                  onClick={() => {
                    setStale(false);
                    saving.reset();
                    loaded.reload();
                  }}
                >
                  Reload
                </Button>
              ) : null}
              <FieldMessages errors={refused} />
              <SuccessBanner message={saved} />
              <div className="flex justify-end gap-2">
                <Button variant="outline" onClick={() => navigate('/quotes')}>
                  Cancel
                </Button>
                <Permitted permission="Quote.update" whenDenied="disable">
                  <Button disabled={saving.pending || locked} onClick={() => void save()}>
                    {saving.pending ? 'Saving…' : 'Save Changes'}
                  </Button>
                </Permitted>
              </div>
            </>
          }
        />
      ) : null}
    </div>
  );
}
