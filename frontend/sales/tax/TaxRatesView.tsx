import { useMemo, useState } from 'react';
import { Plus, Search } from 'lucide-react';
import { fieldErrors, rejectRefusal } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardHeader, CardTitle, Dialog, Field, Input, TableHead } from '@/core/ui';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { ErrorBanner, Skeleton } from '@/core/ui/Feedback';
import {
  EMPTY_TAX_RATE_FORM,
  filterTaxRates,
  isFlagSet,
  taxRateCreateBody,
  taxRateEditDiff,
  taxRateFormFrom,
  type TaxRate,
  type TaxRateForm,
} from './taxRateRules';
import { readTaxRates, taxRatesApi, type TaxRateBody } from './api';

export default function TaxRatesView() {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [query, setQuery] = useState('');
  const [dialog, setDialog] = useState<{ mode: 'create' } | { mode: 'edit'; rate: TaxRate } | null>(null);
  const [form, setForm] = useState<TaxRateForm>(EMPTY_TAX_RATE_FORM);
  const [error, setError] = useState<string | null>(null);
  const [fields, setFields] = useState<Record<string, string>>({});
  const [deleting, setDeleting] = useState<TaxRate | null>(null);

  const list = useResource(
    portfolioId === undefined ? null : async () => readTaxRates(await taxRatesApi.list(portfolioId)),
    [portfolioId],
    { errorMessage: 'Failed to load tax rates' },
  );
  const rates = list.data ?? null;
  const loading = list.loading;
  const saving = useMutation(
    async (body: TaxRateBody) => {
      if (dialog?.mode === 'edit') return taxRatesApi.update(portfolioId!, dialog.rate.id, body);
      return rejectRefusal(await taxRatesApi.create(portfolioId!, body), 'Create failed');
    },
    [portfolioId],
    { errorMessage: dialog?.mode === 'edit' ? 'Update failed' : 'Create failed' },
  );
  const removal = useMutation((rate: TaxRate) => taxRatesApi.remove(portfolioId!, rate.id), [portfolioId], {
    errorMessage: 'Delete failed',
  });

  const visible = useMemo(() => filterTaxRates(rates ?? [], query), [rates, query]);

  const openDialog = (next: { mode: 'create' } | { mode: 'edit'; rate: TaxRate }) => {
    setError(null);
    setFields({});
    saving.reset();
    setForm(next.mode === 'edit' ? taxRateFormFrom(next.rate) : EMPTY_TAX_RATE_FORM);
    setDialog(next);
  };

  const save = async () => {
    if (!dialog || portfolioId === undefined) return;
    setError(null);
    setFields({});
    const built = dialog.mode === 'create' ? taxRateCreateBody(form) : taxRateEditDiff(form, dialog.rate);
    if ('error' in built) {
      setError(built.error);
      return;
    }
    const result = await saving.run(built.body as TaxRateBody);
    if (!result.ok) {
      setFields(fieldErrors(result.error));
      return;
    }
    setDialog(null);
    list.reload();
  };

  const remove = async () => {
    if (!deleting || portfolioId === undefined) return;
    const result = await removal.run(deleting);
    setDeleting(null);
    if (result.ok) list.reload();
  };

  const creating = dialog?.mode === 'create';
  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">Tax Rates</h1>
          <p className="text-sm text-muted-foreground">Manage portfolio tax rates used on invoices and quotes</p>
        </div>
        <Button onClick={() => openDialog({ mode: 'create' })} disabled={!currentPortfolio}>
          <Plus className="h-4 w-4" aria-hidden="true" /> New rate
        </Button>
      </div>

      <ErrorBanner message={list.error ?? removal.error} />

      {rates === null && loading ? (
        <Skeleton className="h-64" />
      ) : (
        <Card>
          <CardHeader className="flex-row items-center justify-between gap-4 space-y-0">
            <CardTitle>Rates</CardTitle>
            <div className="relative w-72">
              <Search className="absolute left-3 top-3 h-4 w-4 text-muted-foreground" aria-hidden="true" />
              <Input
                className="pl-9"
                placeholder="Search by name or code"
                aria-label="Search by name or code"
                value={query}
                onChange={(event) => setQuery(event.target.value)}
              />
            </div>
          </CardHeader>
          <CardContent className="overflow-x-auto">
            <table className="w-full text-sm">
              <TableHead columns={['Name', 'Code', 'Percentage', 'Default', 'Active', 'Actions']} cellClassName="px-3 py-2" />
              <tbody>
                {loading ? (
                  Array.from({ length: 6 }, (_, index) => (
                    <tr key={index}>
                      <td colSpan={6} className="px-3 py-2">
                        <Skeleton className="h-6" />
                      </td>
                    </tr>
                  ))
                ) : visible.length === 0 ? (
                  <tr>
                    <td colSpan={6} className="px-3 py-6 text-center text-muted-foreground">
                      No rates
                    </td>
                  </tr>
                ) : (
                  visible.map((rate) => (
                    <tr key={rate.id} className="border-b border-border last:border-0">
                      <td className="px-3 py-2 font-medium">{rate.name}</td>
                      <td className="px-3 py-2">{rate.code || '—'}</td>
                      <td className="px-3 py-2">{rate.percentage}%</td>
                      <td className="px-3 py-2">{isFlagSet(rate.is_default) ? 'Yes' : 'No'}</td>
                      <td className="px-3 py-2">{isFlagSet(rate.is_active) ? 'Yes' : 'No'}</td>
                      <td className="px-3 py-2">
                        <div className="flex gap-2">
                          <Button size="sm" variant="outline" onClick={() => openDialog({ mode: 'edit', rate })}>
                            Edit
                          </Button>
                          <Button size="sm" variant="outline" className="text-destructive" onClick={() => setDeleting(rate)}>
                            Delete
                          </Button>
                        </div>
                      </td>
                    </tr>
                  ))
                )}
              </tbody>
            </table>
          </CardContent>
        </Card>
      )}

      <Dialog
        open={dialog !== null}
        onOpenChange={(open) => (!open && !saving.pending ? setDialog(null) : undefined)}
        title={creating ? 'Create Tax Rate' : 'Edit Tax Rate'}
      >
        <form
          noValidate
          className="space-y-4"
          onSubmit={(event) => {
            event.preventDefault();
            void save();
          }}
        >
          <Field label="Name" htmlFor="tax-rate-name" error={fields.name}>
            <Input id="tax-rate-name" value={form.name} onChange={(event) => setForm({ ...form, name: event.target.value })} />
          </Field>
          <Field label={creating ? 'Code (optional)' : 'Code'} htmlFor="tax-rate-code" error={fields.code}>
            <Input id="tax-rate-code" value={form.code} onChange={(event) => setForm({ ...form, code: event.target.value })} />
          </Field>
          <Field label="Percentage" htmlFor="tax-rate-percentage" error={fields.percentage}>
            <Input
              id="tax-rate-percentage"
              type="number"
              step="0.01"
              min="0"
              max="100"
              value={form.percentage}
              onChange={(event) => setForm({ ...form, percentage: event.target.value })}
            />
          </Field>
          <label className="flex items-center gap-2 text-sm">
            <input
              type="checkbox"
              checked={form.is_default}
              onChange={(event) => setForm({ ...form, is_default: event.target.checked })}
            />
            {creating ? 'Set as default' : 'Default'}
          </label>
          {/* A refusal that names its fields shows under them; anything else above the buttons. */}
          <ErrorBanner message={error ?? (Object.keys(fields).length > 0 ? null : saving.error)} />
          <div className="flex justify-end gap-2">
            <Button variant="outline" onClick={() => setDialog(null)} disabled={saving.pending}>
              Cancel
            </Button>
            <Button type="submit" disabled={saving.pending}>
              {creating ? 'Create' : 'Save'}
            </Button>
          </div>
        </form>
      </Dialog>

      <ConfirmDialog
        open={deleting !== null}
        title="Delete tax rate?"
        text={`"${deleting?.name ?? ''}" will be removed from this portfolio. Documents that already use its percentage keep it.`}
        busy={removal.pending}
        onCancel={() => setDeleting(null)}
        onConfirm={() => void remove()}
      />
    </div>
  );
}
