import { useState } from 'react';
import { useNavigate } from 'react-router';
import { errorMessage } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { formatDate } from '@/core/lib/dates';
import { pick } from '@/core/lib/reply';
import { useDebouncedValue } from '@/core/lib/useDebouncedValue';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, EditDeleteButtons, Field, FormDialog, Input, Pager, TableHead, Textarea } from '@/core/ui';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { ErrorBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { payItemsApi } from './api';
import {
  CONTRIBUTION_BASES,
  EMPTY_TYPE_FORM,
  pageCount,
  readTypes,
  typeBody,
  valueText,
  type PayItemType,
  type TypeForm,
} from './payItemRules';

const LIMIT = 50;
const capital = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

export default function EmployerContributionTypesView() {
  const navigate = useNavigate();
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const currency = (currentPortfolio as { currency?: string } | null)?.currency || 'ZAR';
  const [page, setPage] = useState(1);
  const [search, setSearch] = useState('');
  const settled = useDebouncedValue(search, 400);
  const [dialog, setDialog] = useState<{ editing: PayItemType | null } | null>(null);
  const [form, setForm] = useState<TypeForm>(EMPTY_TYPE_FORM);
  const [banner, setBanner] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<PayItemType | null>(null);

  const list = useResource(
    portfolioId === undefined
      ? null
      : async () => {
          const reply = await payItemsApi.listContributionTypes(portfolioId, page, LIMIT, settled);
          return {
            rows: readTypes(reply, 'types', true, CONTRIBUTION_BASES),
            total: Number(pick(reply, 'data.pagination.total', 'pagination.total', 'data.total') ?? 0),
          };
        },
    [portfolioId, page, settled],
  );
  const saving = useMutation(
    (body: Record<string, unknown>) =>
      dialog?.editing
        ? payItemsApi.updateContributionType(portfolioId!, dialog.editing.id, { ...body, version: dialog.editing.version })
        : payItemsApi.createContributionType(portfolioId!, body),
    [portfolioId],
  );
  const removal = useMutation((row: PayItemType) => payItemsApi.deleteContributionType(portfolioId!, row.id), [portfolioId]);
  const rows = list.data?.rows ?? [];
  const total = list.data?.total ?? 0;
  const pages = pageCount(total, LIMIT);

  const open = (editing: PayItemType | null) => {
    setForm(
      editing
        ? { ...editing, value: String(editing.value), description: editing.description ?? '' }
        : { ...EMPTY_TYPE_FORM, value: '0' },
    );
    setBanner(null);
    setDialog({ editing });
  };
  const save = async () => {
    const built = typeBody(form);
    if ('error' in built) {
      setBanner(built.error);
      return;
    }
    const body: Record<string, unknown> = { ...built.body, description: form.description.trim() || undefined };
    const result = await saving.run(body);
    if (!result.ok) {
      setBanner(errorMessage(result.error, dialog?.editing ? 'Failed to update type' : 'Failed to create type'));
      return;
    }
    setDialog(null);
    if (!dialog?.editing) setPage(1);
    list.reload();
  };
  const remove = async () => {
    if (!deleting) return;
    const result = await removal.run(deleting);
    if (!result.ok) return;
    setDeleting(null);
    list.reload();
  };

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <h1 className="text-2xl font-semibold">Employer Contributions</h1>
        <div className="flex gap-2">
          <Button variant="outline" onClick={() => navigate(-1)}>
            Back
          </Button>
          <Button variant="outline" onClick={list.reload} disabled={list.loading}>
            Refresh
          </Button>
          <Button onClick={() => open(null)} disabled={portfolioId === undefined}>
            New Type
          </Button>
        </div>
      </div>
      <ErrorBanner
        message={list.error ? errorMessage(list.error, 'Failed to load contribution types') : banner && !dialog ? banner : null}
      />
      <Card>
        <CardContent className="space-y-4 pt-6">
          <div className="flex items-center justify-between gap-4">
            <Input
              className="max-w-xs"
              aria-label="Search name"
              placeholder="Search name..."
              value={search}
              onChange={(event) => {
                setSearch(event.target.value);
                setPage(1);
              }}
            />
            <span className="text-sm text-muted-foreground">
              Page {page} of {pages}
            </span>
          </div>
          <div className="overflow-x-auto">
            <table className="w-full text-sm">
              <TableHead columns={['Name', 'Basis', 'Type', 'Value', 'Active', 'Updated', 'Actions']} cellClassName="px-3 py-2" />
              <tbody>
                {list.loading ? (
                  <tr>
                    <td colSpan={7} className="px-3 py-6 text-center text-muted-foreground">
                      Loading contribution types...
                    </td>
                  </tr>
                ) : rows.length === 0 ? (
                  <tr>
                    <td colSpan={7} className="px-3 py-6 text-center text-muted-foreground">
                      No contribution types found.
                    </td>
                  </tr>
                ) : (
                  rows.map((row) => (
                    <tr key={row.id} className="border-b border-border last:border-0">
                      <td className="px-3 py-2">
                        <p className="font-medium">{row.name}</p>
                        {row.description ? <p className="line-clamp-2 text-xs text-muted-foreground">{row.description}</p> : null}
                      </td>
                      <td className="px-3 py-2">{capital(row.basis)}</td>
                      <td className="px-3 py-2">{capital(row.type)}</td>
                      <td className="px-3 py-2">{valueText(row.type, row.value, 'money', currency)}</td>
                      <td className="px-3 py-2">{row.is_active ? '✓' : '—'}</td>
                      <td className="px-3 py-2">{formatDate(row.updated_at)}</td>
                      <td className="px-3 py-2">
                        <div className="flex gap-1">
                          <EditDeleteButtons
                            name={row.name}
                            onEdit={() => open(row)}
                            onDelete={() => setDeleting(row)}
                            deleteDisabled={removal.pending && deleting?.id === row.id}
                          />
                        </div>
                      </td>
                    </tr>
                  ))
                )}
              </tbody>
            </table>
          </div>
          {pages > 1 ? <p className="text-sm text-muted-foreground">{`Showing ${rows.length} of ${total} records`}</p> : null}
          <Pager page={page} totalPages={pages} onPage={setPage} disabled={list.loading} />
        </CardContent>
      </Card>
      <FormDialog
        open={dialog !== null}
        title={dialog?.editing ? 'Edit Employer Contribution Type' : 'New Employer Contribution Type'}
        busy={saving.pending}
        error={banner}
        submitLabel={dialog?.editing ? 'Save Changes' : 'Create'}
        submitDisabled={!form.name.trim()}
        onClose={() => setDialog(null)}
        onSubmit={save}
      >
        <Field label="Name *" htmlFor="contribution-name">
          <Input
            id="contribution-name"
            placeholder="e.g. UIF"
            value={form.name}
            onChange={(event) => setForm({ ...form, name: event.target.value })}
          />
        </Field>
        <Field label="Description" htmlFor="contribution-description">
          <Textarea
            id="contribution-description"
            placeholder="Optional description"
            value={form.description}
            onChange={(event) => setForm({ ...form, description: event.target.value })}
          />
        </Field>
        <div className="grid gap-4 sm:grid-cols-2">
          <Field label="Type" htmlFor="contribution-type">
            <Select
              id="contribution-type"
              value={form.type}
              onChange={(event) => setForm({ ...form, type: event.target.value === 'percent' ? 'percent' : 'fixed' })}
            >
              <option value="fixed">fixed</option>
              <option value="percent">percent</option>
            </Select>
          </Field>
          <Field label="Basis" htmlFor="contribution-basis">
            <Select
              id="contribution-basis"
              value={form.basis}
              onChange={(event) => setForm({ ...form, basis: event.target.value })}
            >
              {CONTRIBUTION_BASES.map((basis) => (
                <option key={basis} value={basis}>
                  {basis}
                </option>
              ))}
            </Select>
          </Field>
        </div>
        <Field label={`Value ${form.type === 'percent' ? '(%)' : '(Amount)'}`} htmlFor="contribution-value">
          <Input
            id="contribution-value"
            type="number"
            step="0.01"
            min="0"
            value={form.value}
            onChange={(event) => setForm({ ...form, value: event.target.value })}
          />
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
        title="Delete this contribution type?"
        text={`"${deleting?.name ?? ''}" will no longer be offered, and employees assigned to it lose the contribution.`}
        busy={removal.pending}
        error={removal.error ? errorMessage(removal.error, 'Failed to delete type') : null}
        onCancel={() => setDeleting(null)}
        onConfirm={() => void remove()}
      />
    </div>
  );
}
