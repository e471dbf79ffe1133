import { useState } from 'react';
import { Plus, Trash2 } from 'lucide-react';
import { errorMessage } from '@/core/api';
import { formatDate } from '@/core/lib/dates';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardHeader, CardTitle, Dialog, Field, Input, TableHead } from '@/core/ui';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { ErrorBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { payItemsApi } from './api';
import { assignable, contributionBody, readAssignments, readTypes, tabMoney, type Assignment } from './payItemRules';
import { TypeChooser } from './TypeChooser';

/** The "Contributions" tab: employer contributions of one employee (addressed by record id). */
export function EmployeeContributionsTab({ portfolioId, employeeId }: { portfolioId: number | string; employeeId: number }) {
  const [form, setForm] = useState<{ typeId: number | null; typeOfType: string; overrideType: string; value: string } | null>(
    null,
  );
  const [removing, setRemoving] = useState<Assignment | null>(null);
  const data = useResource(async () => {
    const [assigned, types] = await Promise.all([
      payItemsApi.employeeContributions(portfolioId, employeeId),
      payItemsApi.listContributionTypes(portfolioId, 1, 200),
    ]);
    return {
      assigned: readAssignments(assigned, 'contribution_type_id', 'contributions'),
      types: readTypes(types, 'types', true, ['basic', 'gross', 'allowances', 'commissions', 'all']),
    };
  }, [portfolioId, employeeId]);
  const assigned = data.data?.assigned ?? [];
  const types = data.data?.types ?? [];
  const saving = useMutation(
    (body: Record<string, unknown>) => payItemsApi.assignContribution(portfolioId, body),
    [portfolioId, employeeId],
  );
  const removal = useMutation(
    (row: Assignment) => payItemsApi.unassignContribution(portfolioId, { employee_id: employeeId, type_id: row.type_id }),
    [portfolioId, employeeId],
  );
  const canAssign = assignable(types, assigned, '', true).length > 0;

  const save = async () => {
    if (!form || form.typeId === null) return;
    const result = await saving.run(contributionBody(employeeId, form.typeId, form.overrideType, form.value));
    if (!result.ok) return;
    setForm(null);
    data.reload();
  };
  const remove = async () => {
    if (!removing) return;
    const result = await removal.run(removing);
    if (!result.ok) return;
    setRemoving(null);
    data.reload();
  };

  return (
    <Card>
      <CardHeader className="flex-row items-center justify-between space-y-0">
        <CardTitle>Employer Contributions</CardTitle>
        <Button
          size="sm"
          disabled={!canAssign}
          onClick={() => {
            saving.reset();
            setForm({ typeId: null, typeOfType: 'fixed', overrideType: '', value: '' });
          }}
        >
          <Plus className="h-4 w-4" aria-hidden="true" /> Assign Contribution
        </Button>
      </CardHeader>
      <CardContent className="overflow-x-auto">
        <table className="w-full text-sm">
          <TableHead columns={['Name', 'Basis', 'Effective', 'Amount', 'Updated', 'Actions']} cellClassName="px-3 py-2" />
          <tbody>
            {data.loading ? (
              <tr>
                <td colSpan={6} className="px-3 py-4 text-muted-foreground">
                  Loading...
                </td>
              </tr>
            ) : assigned.length === 0 ? (
              <tr>
                <td colSpan={6} className="px-3 py-4 text-center text-muted-foreground">
                  No contributions assigned.
                </td>
              </tr>
            ) : (
              assigned.map((row) => (
                <tr key={row.type_id} className="border-b border-border last:border-0">
                  <td className="px-3 py-2 font-medium">{row.name}</td>
                  <td className="px-3 py-2">{row.basis === 'gross' ? 'gross' : 'basic'}</td>
                  <td className="px-3 py-2">{row.eff_type === 'percent' ? `${row.eff_value}%` : tabMoney(row.eff_value)}</td>
                  <td className="px-3 py-2">{tabMoney(row.amount)}</td>
                  <td className="px-3 py-2">{formatDate(row.updated_at)}</td>
                  <td className="px-3 py-2">
                    <Button size="icon" variant="ghost" aria-label={`Unassign ${row.name}`} onClick={() => setRemoving(row)}>
                      <Trash2 className="h-4 w-4" aria-hidden="true" />
                    </Button>
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      </CardContent>
      <Dialog
        open={form !== null}
        onOpenChange={(next) => (!next && !saving.pending ? setForm(null) : undefined)}
        title="Assign Employer Contribution"
        description="Assign a contribution type to this employee."
      >
        {form ? (
          <div className="space-y-4">
            <div className="space-y-1.5">
              <p className="text-sm font-medium">Contribution Type</p>
              <TypeChooser
                types={types}
                assigned={assigned}
                activeOnly
                selected={form.typeId}
                onSelect={(type) => setForm({ ...form, typeId: type.id, typeOfType: type.type })}
              />
            </div>
            <Field label="Override Type" htmlFor="contribution-override-type">
              <Select
                id="contribution-override-type"
                value={form.overrideType}
                onChange={(event) => setForm({ ...form, overrideType: event.target.value })}
              >
                <option value="">Use type default</option>
                <option value="fixed">Fixed</option>
                <option value="percent">Percent</option>
              </Select>
            </Field>
            <Field label="Override Value" htmlFor="contribution-override-value">
              <Input
                id="contribution-override-value"
                type="number"
                min="0"
                step="0.01"
                disabled={!form.overrideType}
                placeholder={(form.overrideType || form.typeOfType) === 'percent' ? 'e.g. 5 for 5%' : 'e.g. 250.00'}
                value={form.value}
                onChange={(event) => setForm({ ...form, value: event.target.value })}
              />
              <p className="text-xs text-muted-foreground">{"Leave blank to use the type's default value."}</p>
            </Field>
            <ErrorBanner message={saving.error ? errorMessage(saving.error, 'Failed to assign') : null} />
            <div className="flex justify-end gap-2">
              <Button variant="outline" onClick={() => setForm(null)} disabled={saving.pending}>
                Cancel
              </Button>
              <Button onClick={() => void save()} disabled={saving.pending || form.typeId === null}>
                Assign
              </Button>
            </div>
          </div>
        ) : null}
      </Dialog>
      <ConfirmDialog
        open={removing !== null}
        title="Unassign this contribution from the employee?"
        text={removing?.name ?? ''}
        confirmLabel="Unassign"
        busyLabel="Unassigning..."
        busy={removal.pending}
        error={removal.error}
        onCancel={() => setRemoving(null)}
        onConfirm={() => void remove()}
      />
    </Card>
  );
}
