import { useCallback, useEffect, useMemo, useState } from 'react';
import { Plus, Search } from 'lucide-react';
import { ApiError, apiClient } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { Button, Card, CardContent, CardHeader, CardTitle, Dialog, Field, Input } from '@/core/ui';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { ErrorBanner, Skeleton } from '@/core/ui/Feedback';
import {
  EMPTY_TAX_RATE_FORM,
  createFailureMessage,
  filterTaxRates,
  isFlagSet,
  readTaxRates,
  taxRateCreateBody,
  taxRateEditDiff,
  taxRateFormFrom,
  type TaxRate,
  type TaxRateForm,
} from './taxRateRules';

export default function TaxRatesView() {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [rates, setRates] = useState<TaxRate[] | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [query, setQuery] = useState('');
  const [dialog, setDialog] = useState<{ mode: 'create' } | { mode: 'edit'; rate: TaxRate } | null>(null);
  const [form, setForm] = useState<TaxRateForm>(EMPTY_TAX_RATE_FORM);
  const [saving, setSaving] = useState(false);
  const [deleting, setDeleting] = useState<TaxRate | null>(null);
  const [deleteBusy, setDeleteBusy] = useState(false);

  const load = useCallback(async () => {
    if (portfolioId === undefined) return;
    setLoading(true);
    try {
      setRates(readTaxRates(await apiClient.getTaxRates(portfolioId)));
    } catch {
      setError('Failed to load tax rates');
    } finally {
      setLoading(false);
    }
  }, [portfolioId]);

  useEffect(() => {
    setRates(null);
    void load();
  }, [load]);

  const visible = useMemo(() => filterTaxRates(rates ?? [], query), [rates, query]);

  const openCreate = () => {
    setError(null);
    setForm(EMPTY_TAX_RATE_FORM);
    setDialog({ mode: 'create' });
  };

  const save = async () => {
    if (!dialog || portfolioId === undefined) return;
    setError(null);
    if (dialog.mode === 'create') {
      const built = taxRateCreateBody(form);
      if ('error' in built) {
        setError(built.error);
        return;
      }
      setSaving(true);
      try {
        const reply = await apiClient.createTaxRate(portfolioId, built.body);
        if (reply?.success === false) {
          setError(createFailureMessage(typeof reply.message === 'string' && reply.message ? reply.message : 'Create failed'));
          return;
        }
        setDialog(null);
        void load();
      } catch (caught) {
        // The status counts too: a 409 whose text does not say "exists" is still a duplicate.
        const status = caught instanceof ApiError ? `${caught.status} ` : '';
        setError(createFailureMessage(status + (caught instanceof Error ? caught.message : String(caught))));
      } finally {
        setSaving(false);
      }
      return;
    }
    const diff = taxRateEditDiff(form, dialog.rate);
    if ('error' in diff) {
      setError(diff.error);
      return;
    }
    setSaving(true);
    try {
      await apiClient.updateTaxRate(portfolioId, dialog.rate.id, diff.body);
      setDialog(null);
      void load();
    } catch {
      setError('Update failed');
    } finally {
      setSaving(false);
    }
  };

  const remove = async () => {
    if (!deleting || portfolioId === undefined) return;
    setError(null);
    setDeleteBusy(true);
    try {
      await apiClient.deleteTaxRate(portfolioId, deleting.id);
      setDeleting(null);
      void load();
    } catch {
      setDeleting(null);
      setError('Delete failed');
    } finally {
      setDeleteBusy(false);
    }
  };

  const creating = dialog?.mode === 'create';
  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">Tax Rates</h1>
          <p className="text-sm text-muted-foreground">Manage portfolio tax rates used on invoices and quotes</p>
        </div>
        <Button onClick={openCreate} disabled={!currentPortfolio}>
          <Plus className="h-4 w-4" aria-hidden="true" /> New rate
        </Button>
      </div>

      <ErrorBanner message={error} />

      {rates === null && loading ? (
        <Skeleton className="h-64" />
      ) : (
        <Card>
          <CardHeader className="flex-row items-center justify-between gap-4 space-y-0">
            <CardTitle>Rates</CardTitle>
            <div className="relative w-72">
              <Search className="absolute left-3 top-3 h-4 w-4 text-muted-foreground" aria-hidden="true" />
              <Input className="pl-9" placeholder="Search by name or code" aria-label="Search by name or code" value={query} onChange={(event) => setQuery(event.target.value)} />
            </div>
          </CardHeader>
          <CardContent className="overflow-x-auto">
            <table className="w-full text-sm">
              <thead className="border-b border-border text-left text-muted-foreground">
                <tr>
                  {['Name', 'Code', 'Percentage', 'Default', 'Active', 'Actions'].map((column) => (
                    <th key={column} className="px-3 py-2 font-medium">
                      {column}
                    </th>
                  ))}
                </tr>
              </thead>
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
                          <Button
                            size="sm"
                            variant="outline"
                            onClick={() => {
                              setError(null);
                              setForm(taxRateFormFrom(rate));
                              setDialog({ mode: 'edit', rate });
                            }}
                          >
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
        onOpenChange={(open) => (!open && !saving ? setDialog(null) : undefined)}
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
          <Field label="Name" htmlFor="tax-rate-name">
            <Input id="tax-rate-name" value={form.name} onChange={(event) => setForm({ ...form, name: event.target.value })} />
          </Field>
          <Field label={creating ? 'Code (optional)' : 'Code'} htmlFor="tax-rate-code">
            <Input id="tax-rate-code" value={form.code} onChange={(event) => setForm({ ...form, code: event.target.value })} />
          </Field>
          <Field label="Percentage" htmlFor="tax-rate-percentage">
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
            <input type="checkbox" checked={form.is_default} onChange={(event) => setForm({ ...form, is_default: event.target.checked })} />
            {creating ? 'Set as default' : 'Default'}
          </label>
          <ErrorBanner message={error} />
          <div className="flex justify-end gap-2">
            <Button variant="outline" onClick={() => setDialog(null)} disabled={saving}>
              Cancel
            </Button>
            <Button type="submit" disabled={saving}>
              {creating ? 'Create' : 'Save'}
            </Button>
          </div>
        </form>
      </Dialog>

      <ConfirmDialog
        open={deleting !== null}
        title="Delete tax rate?"
        text={`"${deleting?.name ?? ''}" will be removed from this portfolio. Documents that already use its percentage keep it.`}
        busy={deleteBusy}
        onCancel={() => setDeleting(null)}
        onConfirm={() => void remove()}
      />
    </div>
  );
}
