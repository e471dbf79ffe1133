import { useState } from 'react';
import { Plus } from 'lucide-react';
import { useAuth } from '@/core/auth/AuthState';
import { formatDate } from '@/core/lib/dates';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import {
  Button,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  EditDeleteButtons,
  Field,
  FormDialog,
  Input,
  Pager,
  TableHead,
} from '@/core/ui';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { ErrorBanner } from '@/core/ui/Feedback';
import { pageCount } from '../setup/payItemRules';
import { leaveApi } from './api';
import { ACCRUAL_RULES, ruleLabel, type LeaveType } from './leaveRules';
import { Select } from '@/core/ui/Select';

const LIMIT = 50;
interface Form {
  name: string;
  code: string;
  days: string;
  carry: string;
  description: string;
  active: boolean;
  rule: string;
}
// No rule chosen: the service reads it from the code or name (AL annual, SL sick, FRL family).
const EMPTY: Form = { name: '', code: '', days: '', carry: '', description: '', active: true, rule: '' };

function body(form: Form): Record<string, unknown> {
  const out: Record<string, unknown> = { is_active: form.active };
  if (form.name.trim()) out.name = form.name.trim();
  if (form.code.trim()) out.code = form.code.trim();
  if (form.days.trim()) out.days_per_year = Number(form.days);
  if (form.carry.trim()) out.carry_over_limit = Number(form.carry);
  if (form.description.trim()) out.description = form.description.trim();
  if (form.rule) out.accrual_rule = form.rule;
  return out;
}

export default function LeaveTypesView() {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [page, setPage] = useState(1);
  const [dialog, setDialog] = useState<{ editing: LeaveType | null } | null>(null);
  const [form, setForm] = useState<Form>(EMPTY);
  const [deleting, setDeleting] = useState<LeaveType | null>(null);
  const list = useResource(portfolioId === undefined ? null : () => leaveApi.listTypes(portfolioId, page, LIMIT), [
    portfolioId,
    page,
  ]);
  const saving = useMutation(
    (b: Record<string, unknown>) =>
      dialog?.editing ? leaveApi.updateType(portfolioId!, dialog.editing.id, b) : leaveApi.createType(portfolioId!, b),
    [portfolioId],
  );
  const removal = useMutation((row: LeaveType) => leaveApi.deleteType(portfolioId!, row.id), [portfolioId]);
  const rows = list.data?.rows ?? [];
  const total = list.data?.total ?? 0;
  const pages = pageCount(total, LIMIT);

  const save = async () => {
    if (!form.name.trim()) return;
    const result = await saving.run(body(form));
    if (!result.ok) return;
    setDialog(null);
    list.reload();
  };
  const act = async (run: () => Promise<{ ok: boolean }>, close: () => void) => {
    const result = await run();
    if (!result.ok) return;
    close();
    list.reload();
  };

  return (
    <div className="space-y-6">
      <Card>
        <CardHeader className="flex-row items-center justify-between space-y-0">
          <CardTitle>Leave Types</CardTitle>
          <div className="flex gap-2">
            <Button
              onClick={() => {
                saving.reset();
                setForm(EMPTY);
                setDialog({ editing: null });
              }}
              disabled={portfolioId === undefined}
            >
              <Plus className="h-4 w-4" aria-hidden="true" /> Add Type
            </Button>
          </div>
        </CardHeader>
        <CardContent className="space-y-4 overflow-x-auto">
          <p className="text-sm text-muted-foreground">
            Balances are earned from each employee&apos;s start date and are always up to date.
          </p>
          <ErrorBanner message={list.error} />
          <table className="w-full text-sm">
            <TableHead
              columns={[
                'Name',
                'Code',
                'Accrual',
                'Days / Year',
                'Carry Over Limit',
                'Description',
                'Active',
                'Updated',
                'Actions',
              ]}
              cellClassName="px-3 py-2"
            />
            <tbody>
              {list.loading ? (
                <tr>
                  <td colSpan={9} className="px-3 py-4 text-muted-foreground">
                    Loading...
                  </td>
                </tr>
              ) : rows.length === 0 ? (
                <tr>
                  <td colSpan={9} className="px-3 py-4 text-center text-muted-foreground">
                    No leave types defined.
                  </td>
                </tr>
              ) : (
                rows.map((row) => (
                  <tr key={row.id} className="border-b border-border last:border-0">
                    <td className="px-3 py-2 font-medium">{row.name}</td>
                    <td className="px-3 py-2">{row.code}</td>
                    <td className="px-3 py-2">{ruleLabel(row.accrual_rule)}</td>
                    <td className="px-3 py-2">{row.accrual_rule === 'yearly' ? (row.days_per_year ?? '—') : '—'}</td>
                    <td className="px-3 py-2">{row.carry_over_limit ?? '—'}</td>
                    <td className="max-w-48 truncate px-3 py-2" title={row.description}>
                      {row.description || '—'}
                    </td>
                    <td className="px-3 py-2">{row.is_active ? 'Yes' : 'No'}</td>
                    <td className="px-3 py-2">{formatDate(row.updated_at)}</td>
                    <td className="px-3 py-2">
                      <div className="flex gap-1">
                        <EditDeleteButtons
                          name={row.name}
                          onEdit={() => {
                            saving.reset();
                            setForm({
                              name: row.name,
                              code: row.code,
                              days: row.days_per_year === null ? '' : String(row.days_per_year),
                              carry: row.carry_over_limit === null ? '' : String(row.carry_over_limit),
                              description: row.description,
                              active: row.is_active,
                              rule: row.accrual_rule,
                            });
                            setDialog({ editing: row });
                          }}
                          onDelete={() => setDeleting(row)}
                        />
                      </div>
                    </td>
                  </tr>
                ))
              )}
            </tbody>
          </table>
          {pages > 1 ? <p className="text-sm text-muted-foreground">{`Showing ${rows.length} of ${total} records`}</p> : null}
          <Pager page={page} totalPages={pages} onPage={setPage} disabled={list.loading} />
        </CardContent>
      </Card>
      <FormDialog
        open={dialog !== null}
        title={dialog?.editing ? 'Edit Leave Type' : 'Add Leave Type'}
        description={dialog?.editing ? 'Update leave type settings.' : 'Create a new leave type.'}
        busy={saving.pending}
        error={saving.error}
        submitLabel={dialog?.editing ? 'Save Changes' : 'Create'}
        submitDisabled={!form.name.trim()}
        onClose={() => setDialog(null)}
        onSubmit={save}
      >
        <Field label="Name" htmlFor="leave-type-name">
          <Input id="leave-type-name" value={form.name} onChange={(event) => setForm({ ...form, name: event.target.value })} />
        </Field>
        <Field label="Code" htmlFor="leave-type-code">
          <Input
            id="leave-type-code"
            placeholder="e.g. AL"
            value={form.code}
            onChange={(event) => setForm({ ...form, code: event.target.value.toUpperCase() })}
          />
        </Field>
        <Field label="Accrual" htmlFor="leave-type-rule">
          <Select id="leave-type-rule" value={form.rule} onChange={(event) => setForm({ ...form, rule: event.target.value })}>
            <option value="">From the code or name</option>
            {ACCRUAL_RULES.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </Select>
        </Field>
        <div className="grid gap-4 sm:grid-cols-2">
          <Field label="Days Per Year" htmlFor="leave-type-days">
            <Input
              id="leave-type-days"
              type="number"
              step="0.1"
              min="0"
              value={form.days}
              onChange={(event) => setForm({ ...form, days: event.target.value })}
            />
          </Field>
          <Field label="Carry Over Limit (days)" htmlFor="leave-type-carry">
            <Input
              id="leave-type-carry"
              type="number"
              step="0.1"
              min="0"
              value={form.carry}
              onChange={(event) => setForm({ ...form, carry: event.target.value })}
            />
          </Field>
        </div>
        <Field label="Description" htmlFor="leave-type-description">
          <Input
            id="leave-type-description"
            placeholder="Optional description"
            value={form.description}
            onChange={(event) => setForm({ ...form, description: event.target.value })}
          />
        </Field>
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={form.active} onChange={(event) => setForm({ ...form, active: event.target.checked })} />
          Active
        </label>
      </FormDialog>
      <ConfirmDialog
        open={deleting !== null}
        title="Delete this leave type?"
        text={deleting?.name ?? ''}
        busy={removal.pending}
        error={removal.error}
        onCancel={() => setDeleting(null)}
        onConfirm={() =>
          void act(
            () => removal.run(deleting!),
            () => setDeleting(null),
          )
        }
      />
    </div>
  );
}
