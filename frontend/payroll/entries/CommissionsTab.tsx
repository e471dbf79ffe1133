import { useState } from 'react';
import { Plus } from 'lucide-react';
import { errorMessage } from '@/core/api';
import { formatDate, todayLocal } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardHeader, CardTitle, Field, Input, FormDialog } from '@/core/ui';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { Badge, ErrorBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { entriesApi } from './api';
import { EntryActions, EntryTable, PeriodFields } from './EntryPieces';
import { commissionFigures, currentMonth, positive, readCommissions, type CommissionEntry } from './entryRules';

interface Form {
  editing: CommissionEntry | null;
  date: string;
  amount: string;
  description: string;
  status: 'pending' | 'approved';
}

export function CommissionsTab({ portfolioId, employeeKey }: { portfolioId: number | string; employeeKey: string }) {
  const [tools, setTools] = useState({ ...currentMonth(), status: '', unpaidOnly: false });
  const [figuresVersion, setFiguresVersion] = useState(0);
  const [form, setForm] = useState<Form | null>(null);
  const [formError, setFormError] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<CommissionEntry | null>(null);
  const query = {
    from: tools.from,
    to: tools.to,
    status: tools.status || undefined,
    unpaid_only: tools.unpaidOnly ? 1 : undefined,
  };
  const list = useResource(
    async () => readCommissions(await entriesApi.listCommissions(portfolioId, employeeKey, query)),
    [portfolioId, employeeKey, tools],
  );
  // The figures load with the tools and after approvals; a new entry leaves them until then.
  const summary = useResource(
    async () => entriesApi.commissionSummary(portfolioId, employeeKey, query).catch(() => null),
    [portfolioId, employeeKey, tools, figuresVersion],
  );
  const saving = useMutation(
    (f: Form, body: Record<string, unknown>) =>
      f.editing
        ? entriesApi.updateCommission(portfolioId, employeeKey, f.editing.id, body)
        : entriesApi.createCommission(portfolioId, employeeKey, body),
    [portfolioId, employeeKey],
  );
  const action = useMutation((run: () => Promise<unknown>) => run(), [portfolioId, employeeKey]);
  const rows = list.data ?? [];
  const figures = commissionFigures(summary.data, rows);

  const save = async () => {
    if (!form) return;
    const amount = positive(form.amount);
    if (amount === null) {
      setFormError('The amount must be above zero.');
      return;
    }
    const body: Record<string, unknown> = { amount };
    if (form.description.trim()) body.description = form.description.trim();
    if (form.date) body.date = form.date;
    if (form.editing) body.status = form.status;
    const result = await saving.run(form, body);
    if (!result.ok) {
      setFormError(errorMessage(result.error, 'Failed to save commission'));
      return;
    }
    setForm(null);
    list.reload();
  };
  const run = async (work: () => Promise<unknown>, after?: () => void, figuresToo = true) => {
    const result = await action.run(work);
    if (!result.ok) return;
    after?.();
    list.reload();
    if (figuresToo) setFiguresVersion((v) => v + 1);
  };
  const open = (editing: CommissionEntry | null) => {
    setFormError(null);
    setForm({
      editing,
      date: editing?.date ?? todayLocal(),
      amount: editing ? String(editing.amount) : '',
      description: editing?.description ?? '',
      status: editing?.status ?? 'pending',
    });
  };

  return (
    <Card>
      <CardHeader className="flex-row flex-wrap items-end justify-between gap-2 space-y-0">
        <CardTitle>Commissions</CardTitle>
        <div className="flex flex-wrap items-end gap-2">
          <PeriodFields idPrefix="commission" period={tools} onChange={setTools} />
          <Field label="Status" htmlFor="commission-status">
            <Select
              id="commission-status"
              value={tools.status}
              onChange={(event) => setTools({ ...tools, status: event.target.value })}
            >
              <option value="">All</option>
              <option value="pending">Pending</option>
              <option value="approved">Approved</option>
            </Select>
          </Field>
          <label className="flex h-10 items-center gap-2 text-sm">
            <input
              type="checkbox"
              checked={tools.unpaidOnly}
              onChange={(event) => setTools({ ...tools, unpaidOnly: event.target.checked })}
            />
            Unpaid only
          </label>
          <Button onClick={() => open(null)}>
            <Plus className="h-4 w-4" aria-hidden="true" /> Log Commission
          </Button>
        </div>
      </CardHeader>
      <CardContent className="space-y-4 overflow-x-auto">
        <div className="grid gap-4 sm:grid-cols-3">
          {[
            ['Approved total', formatMoney(figures.approved)],
            ['Pending total', formatMoney(figures.pending)],
            ['Entries', String(figures.count)],
          ].map(([label, value]) => (
            <div key={label} className="rounded-md border border-border p-3">
              <p className="text-sm text-muted-foreground">{label}</p>
              <p className="text-lg font-semibold">{value}</p>
            </div>
          ))}
        </div>
        <ErrorBanner message={list.error ?? action.error} />
        <EntryTable
          columns={['Date', 'Description', 'Amount', 'Status', 'Paid', 'Actions']}
          loading={list.loading}
          rows={rows}
          emptyText="No commission entries."
          cells={(row) => (
            <>
              <td className="px-3 py-2">{formatDate(row.date)}</td>
              <td className="px-3 py-2">{row.description || '-'}</td>
              <td className="px-3 py-2">{formatMoney(row.amount)}</td>
              <td className="px-3 py-2">
                <Badge tone={row.status === 'approved' ? 'success' : 'muted'}>{row.status}</Badge>
              </td>
              <td className="px-3 py-2">{row.paid ? 'Yes' : 'No'}</td>
              <EntryActions
                noun="commission"
                paid={row.paid}
                approved={row.status === 'approved'}
                busy={action.pending}
                onEdit={() => open(row)}
                onToggleApproval={() =>
                  void run(() =>
                    row.status === 'approved'
                      ? entriesApi.updateCommission(portfolioId, employeeKey, row.id, { status: 'pending' })
                      : entriesApi.approveCommission(portfolioId, employeeKey, row.id),
                  )
                }
                onDelete={() => setDeleting(row)}
              />
            </>
          )}
        />
      </CardContent>
      <FormDialog
        open={form !== null}
        title={form?.editing ? 'Edit Commission' : 'Log Commission'}
        description={form?.editing ? 'Update commission entry' : 'Create a new commission entry'}
        busy={saving.pending}
        error={formError}
        submitLabel={form?.editing ? 'Update' : 'Create'}
        onClose={() => setForm(null)}
        onSubmit={save}
      >
        {form ? (
          <>
            <div className="grid gap-4 sm:grid-cols-2">
              <Field label="Date" htmlFor="commission-date">
                <Input
                  id="commission-date"
                  type="date"
                  value={form.date}
                  onChange={(event) => setForm({ ...form, date: event.target.value })}
                />
              </Field>
              <Field label="Amount" htmlFor="commission-amount">
                <Input
                  id="commission-amount"
                  type="number"
                  step="0.01"
                  min="0.01"
                  value={form.amount}
                  onChange={(event) => setForm({ ...form, amount: event.target.value })}
                />
              </Field>
            </div>
            <Field label="Description" htmlFor="commission-description">
              <Input
                id="commission-description"
                placeholder="Optional notes..."
                value={form.description}
                onChange={(event) => setForm({ ...form, description: event.target.value })}
              />
            </Field>
            {form.editing ? (
              <Field label="Status" htmlFor="commission-edit-status">
                <Select
                  id="commission-edit-status"
                  value={form.status}
                  onChange={(event) => setForm({ ...form, status: event.target.value === 'approved' ? 'approved' : 'pending' })}
                >
                  <option value="pending">Pending</option>
                  <option value="approved">Approved</option>
                </Select>
              </Field>
            ) : null}
          </>
        ) : null}
      </FormDialog>
      <ConfirmDialog
        open={deleting !== null}
        title="Delete this commission entry?"
        text={deleting ? `${formatDate(deleting.date)}: ${formatMoney(deleting.amount)}` : ''}
        busy={action.pending}
        error={action.error}
        onCancel={() => setDeleting(null)}
        onConfirm={() =>
          void run(
            () => entriesApi.deleteCommission(portfolioId, employeeKey, deleting!.id),
            () => setDeleting(null),
            false,
          )
        }
      />
    </Card>
  );
}
