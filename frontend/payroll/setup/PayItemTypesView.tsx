import { useState } from 'react';
import { Plus } from 'lucide-react';
import { errorMessage } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { toast } from '@/core/lib/toast';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import {
  Button,
  Card,
  CardContent,
  CardDescription,
  CardHeader,
  CardTitle,
  EditDeleteButtons,
  Field,
  FormDialog,
  Input,
  Spinner,
  TableHead,
} from '@/core/ui';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { ErrorBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { payItemsApi, type ItemKind } from './api';
import { EMPTY_TYPE_FORM, readTypes, TAX_KINDS, typeBody, valueText, type PayItemType, type TypeForm } from './payItemRules';

export interface TypeWords {
  title: string;
  subtitle: string;
  newButton: string;
  cardTitle: string;
  cardText: string;
  empty: string;
  newTitle: string;
  editTitle: string;
  newText: string;
  editText: string;
  created: string;
  updated: string;
  deleteQuestion: string;
  deleted: string;
  loadFailed: string;
}

/** The deduction and allowance type views: one design with different words. */
export function PayItemTypesView({ kind, words }: { kind: ItemKind; words: TypeWords }) {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [dialog, setDialog] = useState<{ editing: PayItemType | null } | null>(null);
  const [form, setForm] = useState<TypeForm>(EMPTY_TYPE_FORM);
  const [formError, setFormError] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<PayItemType | null>(null);

  const list = useResource(
    portfolioId === undefined
      ? null
      : async () => readTypes(await payItemsApi.listTypes(portfolioId, kind), `${kind.slice(0, -1)}_types`),
    [portfolioId, kind],
  );
  const saving = useMutation(
    (body: Record<string, unknown>) =>
      dialog?.editing
        ? payItemsApi.updateType(portfolioId!, kind, dialog.editing.id, { ...body, version: dialog.editing.version })
        : payItemsApi.createType(portfolioId!, kind, body),
    [portfolioId],
  );
  const removal = useMutation((row: PayItemType) => payItemsApi.deleteType(portfolioId!, kind, row.id), [portfolioId]);

  const open = (editing: PayItemType | null) => {
    const fallbackKind = kind === 'deductions' ? 'other' : 'other_allowance';
    setForm(
      editing
        ? {
            ...EMPTY_TYPE_FORM,
            ...editing,
            value: String(editing.value),
            description: '',
            tax_kind: editing.tax_kind || fallbackKind,
          }
        : { ...EMPTY_TYPE_FORM, tax_kind: fallbackKind },
    );
    setFormError(null);
    setDialog({ editing });
  };
  const save = async () => {
    const built = typeBody(form);
    if ('error' in built) {
      setFormError(built.error);
      toast({ title: built.error, variant: 'destructive' });
      return;
    }
    const result = await saving.run(built.body);
    if (!result.ok) {
      const text = errorMessage(result.error, 'Save failed');
      setFormError(text);
      toast({ title: 'Save failed', description: text, variant: 'destructive' });
      return;
    }
    toast({ title: dialog?.editing ? words.updated : words.created });
    setDialog(null);
    list.reload();
  };
  const remove = async () => {
    if (!deleting) return;
    const result = await removal.run(deleting);
    if (!result.ok) {
      toast({ title: 'Delete failed', description: errorMessage(result.error, 'Delete failed'), variant: 'destructive' });
      return;
    }
    setDeleting(null);
    toast({ title: words.deleted });
    list.reload();
  };
  const rows = list.data ?? [];

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">{words.title}</h1>
          <p className="text-sm text-muted-foreground">{words.subtitle}</p>
        </div>
        <Button onClick={() => open(null)} disabled={portfolioId === undefined}>
          <Plus className="h-4 w-4" aria-hidden="true" />
          {words.newButton}
        </Button>
      </div>
      <ErrorBanner message={list.error ? `${words.loadFailed}: ${list.error}` : null} />
      <Card>
        <CardHeader>
          <CardTitle>{words.cardTitle}</CardTitle>
          <CardDescription>{words.cardText}</CardDescription>
        </CardHeader>
        <CardContent className="overflow-x-auto">
          {list.loading ? (
            <Spinner />
          ) : (
            <table className="w-full text-sm">
              <TableHead columns={['Name', 'Kind', 'Type', 'Value', 'Basis', 'Active', 'Actions']} cellClassName="px-3 py-2" />
              <tbody>
                {rows.length === 0 ? (
                  <tr>
                    <td colSpan={7} className="px-3 py-6 text-center text-muted-foreground">
                      {words.empty}
                    </td>
                  </tr>
                ) : (
                  rows.map((row) => (
                    <tr key={row.id} className="border-b border-border last:border-0">
                      <td className="px-3 py-2 font-medium">{row.name}</td>
                      <td className="px-3 py-2">
                        {TAX_KINDS[kind].find(([value]) => value === row.tax_kind)?.[1] ?? row.tax_kind}
                      </td>
                      <td className="px-3 py-2">{row.type}</td>
                      <td className="px-3 py-2">{valueText(row.type, row.value, 'plain')}</td>
                      <td className="px-3 py-2">{row.basis}</td>
                      <td className="px-3 py-2">{row.is_active ? 'Yes' : 'No'}</td>
                      <td className="px-3 py-2">
                        <div className="flex gap-1">
                          <EditDeleteButtons name={row.name} onEdit={() => open(row)} onDelete={() => setDeleting(row)} />
                        </div>
                      </td>
                    </tr>
                  ))
                )}
              </tbody>
            </table>
          )}
        </CardContent>
      </Card>
      <FormDialog
        open={dialog !== null}
        title={dialog?.editing ? words.editTitle : words.newTitle}
        description={dialog?.editing ? words.editText : words.newText}
        busy={saving.pending}
        error={formError}
        submitLabel={saving.pending ? 'Saving...' : dialog?.editing ? 'Update' : 'Create'}
        onClose={() => setDialog(null)}
        onSubmit={save}
      >
        <Field label="Name" htmlFor="type-name">
          <Input id="type-name" value={form.name} onChange={(event) => setForm({ ...form, name: event.target.value })} />
        </Field>
        <Field label="Kind (decides the tax treatment)" htmlFor="type-tax-kind">
          <Select
            id="type-tax-kind"
            value={form.tax_kind}
            onChange={(event) => setForm({ ...form, tax_kind: event.target.value })}
          >
            {TAX_KINDS[kind].map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </Select>
        </Field>
        <Field label="Type" htmlFor="type-type">
          <Select
            id="type-type"
            value={form.type}
            onChange={(event) => setForm({ ...form, type: event.target.value === 'percent' ? 'percent' : 'fixed' })}
          >
            <option value="fixed">Fixed</option>
            <option value="percent">Percent</option>
          </Select>
        </Field>
        <Field label="Value" htmlFor="type-value">
          <Input
            id="type-value"
            type="number"
            step="0.01"
            min="0"
            placeholder={form.type === 'percent' ? 'e.g. 5 for 5%' : 'e.g. 250.00'}
            value={form.value}
            onChange={(event) => setForm({ ...form, value: event.target.value })}
          />
        </Field>
        <Field label="Basis" htmlFor="type-basis">
          <Select id="type-basis" value={form.basis} onChange={(event) => setForm({ ...form, basis: event.target.value })}>
            <option value="basic">Basic</option>
            <option value="gross">Gross</option>
          </Select>
        </Field>
        <label className="flex items-center gap-2 text-sm">
          <input
            type="checkbox"
            checked={form.is_active}
            onChange={(event) => setForm({ ...form, is_active: event.target.checked })}
          />
          Active
        </label>
      </FormDialog>
      <ConfirmDialog
        open={deleting !== null}
        title={words.deleteQuestion}
        text={deleting?.name ?? ''}
        busy={removal.pending}
        error={removal.error}
        onCancel={() => setDeleting(null)}
        onConfirm={() => void remove()}
      />
    </div>
  );
}
