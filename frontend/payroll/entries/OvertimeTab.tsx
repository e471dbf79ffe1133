import { useState } from 'react';
import { Plus } from 'lucide-react';
import { errorMessage } from '@/core/api';
import { formatDate, todayLocal } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardHeader, CardTitle, Field, Input, FormDialog } from '@/core/ui';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { ErrorBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { entriesApi } from './api';
import { EntryActions, EntryTable, PeriodFields } from './EntryPieces';
import { currentMonth, positive, readOvertime, type OvertimeEntry } from './entryRules';

interface Form {
  editing: OvertimeEntry | null;
  date: string;
  hours: string;
  mode: 'fixed' | 'multiplier';
  rate: string;
  description: string;
  approved: boolean;
}

export function OvertimeTab({ portfolioId, employeeKey }: { portfolioId: number | string; employeeKey: string }) {
  const [period, setPeriod] = useState(currentMonth);
  const [form, setForm] = useState<Form | null>(null);
  const [formError, setFormError] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<OvertimeEntry | null>(null);
  const list = useResource(
    async () => readOvertime(await entriesApi.listOvertime(portfolioId, employeeKey, period.from, period.to)),
    [portfolioId, employeeKey, period.from, period.to],
  );
  const saving = useMutation(
    (f: Form, body: Record<string, unknown>) =>
      f.editing
        ? entriesApi.updateOvertime(portfolioId, employeeKey, f.editing.id, body)
        : entriesApi.createOvertime(portfolioId, employeeKey, body),
    [portfolioId, employeeKey],
  );
  const action = useMutation((run: () => Promise<unknown>) => run(), [portfolioId, employeeKey]);
  const rows = list.data ?? [];

  const save = async () => {
    if (!form) return;
    const hours = positive(form.hours);
    const rate = positive(form.rate);
    if (!form.date || hours === null || rate === null) {
      setFormError(rate === null ? 'The rate must be above zero.' : 'Enter the date and the hours worked (more than 0).');
      return;
    }
    const body: Record<string, unknown> = {
      date: form.date,
      hours,
      rate_mode: form.mode,
      rate_value: rate,
      approved: form.approved,
    };
    if (form.description.trim()) body.description = form.description.trim();
    const result = await saving.run(form, body);
    if (!result.ok) {
      setFormError(errorMessage(result.error, 'Failed to save overtime'));
      return;
    }
    setForm(null);
    list.reload();
  };
  const run = async (work: () => Promise<unknown>, after?: () => void) => {
    const result = await action.run(work);
    if (!result.ok) return;
    after?.();
    list.reload();
  };
  const open = (editing: OvertimeEntry | null) => {
    setFormError(null);
    setForm({
      editing,
      date: editing?.date ?? todayLocal(),
      hours: editing ? String(editing.hours) : '',
      mode: editing?.rate_mode ?? 'multiplier',
      rate: editing ? String(editing.rate_value) : '1.5',
      description: editing?.description ?? '',
      approved: editing?.approved ?? false,
    });
  };

  return (
    <Card>
      <CardHeader className="flex-row flex-wrap items-end justify-between gap-2 space-y-0">
        <CardTitle>Overtime</CardTitle>
        <div className="flex flex-wrap items-end gap-2">
          <PeriodFields idPrefix="overtime" period={period} onChange={setPeriod} />
          <Button variant="outline" onClick={list.reload}>
            Refresh
          </Button>
          <Button onClick={() => open(null)}>
            <Plus className="h-4 w-4" aria-hidden="true" /> Log Overtime
          </Button>
        </div>
      </CardHeader>
      <CardContent className="space-y-4 overflow-x-auto">
        <ErrorBanner message={list.error ?? action.error} />
        <EntryTable
          columns={['Date', 'Hours', 'Rate', 'Description', 'Approved', 'Paid', 'Actions']}
          loading={list.loading}
          rows={rows}
          emptyText="No overtime entries."
          cells={(row) => (
            <>
              <td className="px-3 py-2">{formatDate(row.date)}</td>
              <td className="px-3 py-2">{row.hours}</td>
              <td className="px-3 py-2">
                {row.rate_mode === 'fixed' ? `${formatMoney(row.rate_value)}/hr` : `x${row.rate_value}`}
              </td>
              <td className="px-3 py-2">{row.description}</td>
              <td className="px-3 py-2">{row.approved ? 'Yes' : 'No'}</td>
              <td className="px-3 py-2">{row.paid ? 'Yes' : 'No'}</td>
              <EntryActions
                noun="overtime"
                paid={row.paid}
                approved={row.approved}
                busy={action.pending}
                onEdit={() => open(row)}
                onToggleApproval={() =>
                  void run(() => entriesApi.approveOvertime(portfolioId, employeeKey, row.id, !row.approved))
                }
                onDelete={() => setDeleting(row)}
              />
            </>
          )}
        />
      </CardContent>
      <FormDialog
        open={form !== null}
        title={form?.editing ? 'Edit Overtime' : 'Log Overtime'}
        description={form?.editing ? 'Update overtime entry' : 'Create a new overtime entry'}
        busy={saving.pending}
        error={formError}
        submitLabel={form?.editing ? 'Update' : 'Create'}
        onClose={() => setForm(null)}
        onSubmit={save}
      >
        {form ? (
          <>
            <div className="grid gap-4 sm:grid-cols-2">
              <Field label="Date" htmlFor="overtime-date">
                <Input
                  id="overtime-date"
                  type="date"
                  value={form.date}
                  onChange={(event) => setForm({ ...form, date: event.target.value })}
                />
              </Field>
              <Field label="Hours" htmlFor="overtime-hours">
                <Input
                  id="overtime-hours"
                  type="number"
                  step="0.25"
                  min="0.25"
                  value={form.hours}
                  onChange={(event) => setForm({ ...form, hours: event.target.value })}
                />
              </Field>
              <Field label="Rate Mode" htmlFor="overtime-mode">
                <Select
                  id="overtime-mode"
                  value={form.mode}
                  onChange={(event) => setForm({ ...form, mode: event.target.value === 'fixed' ? 'fixed' : 'multiplier' })}
                >
                  <option value="multiplier">Multiplier</option>
                  <option value="fixed">Fixed per hour</option>
                </Select>
              </Field>
              <Field label={form.mode === 'fixed' ? 'Rate per hour' : 'Multiplier'} htmlFor="overtime-rate">
                <Input
                  id="overtime-rate"
                  type="number"
                  step="0.01"
                  min="0.01"
                  value={form.rate}
                  onChange={(event) => setForm({ ...form, rate: event.target.value })}
                />
              </Field>
            </div>
            <Field label="Description" htmlFor="overtime-description">
              <Input
                id="overtime-description"
                placeholder="Optional notes..."
                value={form.description}
                onChange={(event) => setForm({ ...form, description: event.target.value })}
              />
            </Field>
            <label className="flex items-center gap-2 text-sm">
              <input
                type="checkbox"
                checked={form.approved}
                onChange={(event) => setForm({ ...form, approved: event.target.checked })}
              />
              Approved
            </label>
          </>
        ) : null}
      </FormDialog>
      <ConfirmDialog
        open={deleting !== null}
        title="Delete this overtime entry?"
        text={deleting ? `${formatDate(deleting.date)}: ${deleting.hours} hours` : ''}
        busy={action.pending}
        error={action.error}
        onCancel={() => setDeleting(null)}
        onConfirm={() =>
          void run(
            () => entriesApi.deleteOvertime(portfolioId, employeeKey, deleting!.id),
            () => setDeleting(null),
          )
        }
      />
    </Card>
  );
}
