import { useEffect, useState } from 'react';
import { errorMessage, requireSuccess } from '@/core/api';
import { useMutation } from '@/core/lib/useMutation';
import { AmountField, Button, Dialog, Field, Input } from '@/core/ui';
import { ErrorBanner, SuccessBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import {
  CATALOGUE_CURRENCIES,
  EMPTY_ENTRY_FORM,
  UNCATEGORISED,
  buildEntryBody,
  entryFormFrom,
  groupColour,
  priceRefusal,
  toCatalogueEntry,
  type BillingType,
  type CatalogueEntry,
  type EntryForm,
  type ServiceGroup,
} from './catalogueRules';
import { catalogueApi, readEntry } from './api';
import { useDelayedClose } from './useDelayedClose';

/** "New Product / Service" (no `entry`) or "Edit Product / Service" (with one). */
export default function ServiceEntryDialog({
  portfolioId,
  entry,
  groups,
  open,
  onClose,
  onCreated,
  onUpdated,
  onError,
}: {
  portfolioId: string | number;
  entry: CatalogueEntry | null;
  groups: ServiceGroup[];
  open: boolean;
  onClose: () => void;
  /** The new entry, or undefined when the reply lacks it (the host reloads). */
  onCreated: (entry: CatalogueEntry | undefined) => void;
  onUpdated: (entry: CatalogueEntry) => void;
  onError: (message: string) => void;
}) {
  const editing = entry !== null;
  const [form, setForm] = useState<EntryForm>(EMPTY_ENTRY_FORM);
  const [priceError, setPriceError] = useState<string | null>(null);
  const [success, setSuccess] = useState<string | null>(null);
  const closeLater = useDelayedClose(open, onClose);
  const failure = editing ? 'Error updating product' : 'Error creating product';
  const saving = useMutation(
    async (body: Record<string, unknown>) =>
      editing
        ? requireSuccess(await catalogueApi.entries.update(portfolioId, entry.id, body), 'Failed to update product')
        : requireSuccess(await catalogueApi.entries.create(portfolioId, body), 'Failed to create product'),
    [portfolioId],
    { errorMessage: failure },
  );
  const busy = saving.pending;
  const { reset } = saving;

  useEffect(() => {
    if (!open) return;
    setForm(entry ? entryFormFrom(entry) : EMPTY_ENTRY_FORM);
    reset();
    setPriceError(null);
    setSuccess(null);
  }, [open, entry, reset]);

  const set = <K extends keyof EntryForm>(field: K, value: EntryForm[K]) =>
    setForm((previous) => ({ ...previous, [field]: value }));
  const chosenGroupName = () => {
    if (form.use_new_category && form.new_category.trim()) return form.new_category.trim();
    return groups.find((group) => String(group.id) === form.group_id)?.name;
  };

  const submit = async () => {
    const refusal = priceRefusal(form.price);
    setPriceError(refusal);
    if (refusal) return;
    const body = buildEntryBody(form, !editing);
    const result = await saving.run(body);
    if (!result.ok) {
      if (result.error !== undefined) onError(errorMessage(result.error, failure));
      return;
    }
    if (editing) {
      const sent = toCatalogueEntry({
        ...body,
        id: entry.id,
        category_id: body.category_id ?? (body.category ? null : entry.category_id),
        category_name: chosenGroupName() ?? entry.category,
        usage_count: entry.usage_count,
        created_at: entry.created_at,
      });
      onUpdated(readEntry(result.value) ?? sent);
      onClose();
      return;
    }
    let created = readEntry(result.value);
    if (created && created.category === UNCATEGORISED) {
      const category = chosenGroupName() ?? UNCATEGORISED;
      created = { ...created, category, color: groupColour(category) };
    }
    onCreated(created);
    setSuccess('Product created');
    setForm(EMPTY_ENTRY_FORM);
    closeLater();
  };

  return (
    <Dialog
      open={open}
      onOpenChange={(next) => (!next && !busy ? onClose() : undefined)}
      title={editing ? 'Edit Product / Service' : 'New Product / Service'}
      className="max-w-xl"
    >
      <form
        noValidate
        className="space-y-4"
        onSubmit={(event) => {
          event.preventDefault();
          if (form.name.trim()) void submit();
        }}
      >
        <Field label="Name" htmlFor="entry-name">
          <Input
            id="entry-name"
            placeholder="e.g. Web Development"
            value={form.name}
            onChange={(event) => set('name', event.target.value)}
          />
        </Field>
        <Field label="Description" htmlFor="entry-description">
          <Input
            id="entry-description"
            placeholder="Optional description"
            value={form.description}
            onChange={(event) => set('description', event.target.value)}
          />
        </Field>
        <div className="grid gap-4 sm:grid-cols-2">
          <AmountField
            id="entry-price"
            label="Unit Price"
            placeholder="0.00"
            value={form.price}
            error={priceError}
            onChange={(typed) => {
              setPriceError(priceRefusal(typed));
              set('price', typed);
            }}
          />
          <Field label="Currency" htmlFor="entry-currency">
            <Select id="entry-currency" value={form.currency} onChange={(event) => set('currency', event.target.value)}>
              {CATALOGUE_CURRENCIES.map((code) => (
                <option key={code} value={code}>
                  {code}
                </option>
              ))}
            </Select>
          </Field>
          <Field label="Billing Type" htmlFor="entry-billing">
            <Select
              id="entry-billing"
              value={form.billing_type}
              onChange={(event) => set('billing_type', event.target.value as BillingType)}
            >
              <option value="one_off">Once-off</option>
              <option value="recurring">Recurring</option>
            </Select>
          </Field>
          {form.billing_type === 'recurring' ? (
            <Field label="Billing Period" htmlFor="entry-period">
              <Select
                id="entry-period"
                value={form.billing_period}
                onChange={(event) => set('billing_period', event.target.value)}
              >
                <option value="monthly">Monthly</option>
                <option value="yearly">Yearly</option>
              </Select>
            </Field>
          ) : null}
        </div>
        <div className="space-y-2">
          <span className="text-sm font-medium">Category</span>
          {form.use_new_category ? (
            <Input
              aria-label="New category name"
              placeholder="New category name"
              value={form.new_category}
              onChange={(event) => set('new_category', event.target.value)}
            />
          ) : (
            <Select aria-label="Category" value={form.group_id} onChange={(event) => set('group_id', event.target.value)}>
              <option value="">Select existing</option>
              {groups.map((group) => (
                <option key={group.id} value={String(group.id)}>
                  {group.name}
                </option>
              ))}
            </Select>
          )}
          <label className="flex items-center gap-2 text-sm">
            <input
              type="checkbox"
              checked={form.use_new_category}
              onChange={(event) =>
                setForm((previous) =>
                  event.target.checked
                    ? { ...previous, use_new_category: true, group_id: '' }
                    : { ...previous, use_new_category: false, new_category: '' },
                )
              }
            />
            Use new category
          </label>
        </div>
        <Field label="SKU" htmlFor="entry-sku">
          <Input
            id="entry-sku"
            placeholder="Optional SKU"
            value={form.sku}
            onChange={(event) => set('sku', event.target.value)}
          />
        </Field>
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={form.is_active} onChange={(event) => set('is_active', event.target.checked)} />
          Active
        </label>
        <SuccessBanner message={success} />
        {!success ? <ErrorBanner message={saving.error} /> : null}
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={onClose} disabled={busy}>
            Cancel
          </Button>
          <Button type="submit" disabled={busy || !form.name.trim() || priceError !== null}>
            {editing ? (busy ? 'Saving...' : 'Save') : busy ? 'Creating...' : 'Create'}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
