import { useState } from 'react';
import { Pencil, Plus, Trash2 } from 'lucide-react';
import { errorMessage } from '@/core/api';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardHeader, CardTitle, Field, Input, TableHead, FormDialog } from '@/core/ui';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { Select } from '@/core/ui/Select';
import { payItemsApi, type ItemKind } from './api';
import { allowancesWithout, readAssignments, readTypes, valueText, type Assignment, type PayItemType } from './payItemRules';
import { TypeChooser } from './TypeChooser';

interface Words {
  card: string;
  button: string;
  empty: string;
  assignTitle: string;
  assignText: string;
  editTitle: string;
  editText: string;
  chooser: string;
  removeQuestion: string;
}

const WORDS: Record<ItemKind, Words> = {
  deductions: {
    card: 'Employee Deductions',
    button: ' Assign Deduction',
    empty: 'No deductions assigned.',
    assignTitle: 'Assign Deduction',
    assignText: 'Assign a deduction type to this employee.',
    editTitle: 'Edit Deduction',
    editText: 'Update the selected deduction for this employee.',
    chooser: 'Deduction Type',
    removeQuestion: 'Remove this deduction from the employee?',
  },
  allowances: {
    card: 'Employee Allowances',
    button: ' Assign Allowance',
    empty: 'No allowances assigned.',
    assignTitle: 'Assign Allowance',
    assignText: 'Assign an allowance type to this employee.',
    editTitle: 'Edit Allowance',
    editText: 'Update the selected allowance for this employee.',
    chooser: 'Allowance Type',
    removeQuestion: 'Remove this allowance from the employee?',
  },
};

interface FormState {
  editing: Assignment | null;
  typeId: number | null;
  typeOfType: string;
  overrideType: string;
  value: string;
  active: boolean;
}

/** The "Deductions" and "Allowances" tabs: an employee's assignments with optional overrides. */
export function EmployeeItemsTab({
  portfolioId,
  employeeKey,
  kind,
}: {
  portfolioId: number | string;
  employeeKey: string;
  kind: ItemKind;
}) {
  const words = WORDS[kind];
  const single = kind.slice(0, -1);
  const [form, setForm] = useState<FormState | null>(null);
  const [removing, setRemoving] = useState<Assignment | null>(null);
  const data = useResource(
    employeeKey
      ? async () => {
          const [assigned, types] = await Promise.all([
            payItemsApi.listAssigned(portfolioId, kind, employeeKey),
            payItemsApi.listTypes(portfolioId, kind),
          ]);
          return { assigned: readAssignments(assigned, `${single}_type_id`, kind), types: readTypes(types, `${single}_types`) };
        }
      : null,
    [portfolioId, employeeKey, kind],
  );
  const assigned = data.data?.assigned ?? [];
  const types = data.data?.types ?? [];

  const saving = useMutation(
    async (state: FormState) => {
      const value = state.value.trim() === '' ? undefined : Number(state.value);
      if (kind === 'allowances') {
        return payItemsApi.upsertAllowance(portfolioId, employeeKey, {
          allowance_type_id: state.typeId,
          type: state.overrideType || undefined,
          value,
        });
      }
      const body = { deduction_type_id: state.typeId, value, is_active: state.active };
      return state.editing
        ? payItemsApi.patchDeduction(portfolioId, employeeKey, body)
        : payItemsApi.createDeduction(portfolioId, employeeKey, body);
    },
    [portfolioId, employeeKey],
  );
  const removal = useMutation(
    async (row: Assignment) => {
      if (kind === 'allowances')
        return payItemsApi.replaceAllowances(portfolioId, employeeKey, allowancesWithout(assigned, row.type_id));
      return payItemsApi.deleteDeduction(portfolioId, employeeKey, row.type_id);
    },
    [portfolioId, employeeKey, assigned],
  );

  const open = (editing: Assignment | null) => {
    saving.reset();
    setForm({
      editing,
      typeId: editing?.type_id ?? null,
      typeOfType: editing?.type ?? 'fixed',
      overrideType: editing?.override_type ?? '',
      value: editing?.override_value === null || editing?.override_value === undefined ? '' : String(editing.override_value),
      active: editing?.is_active ?? true,
    });
  };
  const save = async () => {
    if (!form) return;
    if (form.typeId === null) return;
    const value = form.value.trim();
    if (value !== '' && (!Number.isFinite(Number(value)) || Number(value) < 0)) return;
    const result = await saving.run(form);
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
  const placeholderType = form?.overrideType || form?.typeOfType;

  return (
    <Card>
      <CardHeader className="flex-row items-center justify-between space-y-0">
        <CardTitle>{words.card}</CardTitle>
        <Button size="sm" onClick={() => open(null)}>
          <Plus className="h-4 w-4" aria-hidden="true" />
          {words.button}
        </Button>
      </CardHeader>
      <CardContent className="overflow-x-auto">
        <table className="w-full text-sm">
          <TableHead columns={['Name', 'Type', 'Basis', 'Value', 'Active', 'Actions']} cellClassName="px-3 py-2" />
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
                  {words.empty}
                </td>
              </tr>
            ) : (
              assigned.map((row) => (
                <tr key={row.type_id} className="border-b border-border last:border-0">
                  <td className="px-3 py-2 font-medium">{row.name}</td>
                  <td className="px-3 py-2">{row.type}</td>
                  <td className="px-3 py-2">{row.basis}</td>
                  <td className="px-3 py-2">{valueText(row.type, row.value)}</td>
                  <td className="px-3 py-2">{row.is_active ? 'Yes' : 'No'}</td>
                  <td className="px-3 py-2">
                    <div className="flex gap-1">
                      <Button size="icon" variant="ghost" aria-label={`Edit ${row.name}`} onClick={() => open(row)}>
                        <Pencil className="h-4 w-4" aria-hidden="true" />
                      </Button>
                      <Button size="icon" variant="ghost" aria-label={`Remove ${row.name}`} onClick={() => setRemoving(row)}>
                        <Trash2 className="h-4 w-4" aria-hidden="true" />
                      </Button>
                    </div>
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      </CardContent>
      <FormDialog
        open={form !== null}
        title={form?.editing ? words.editTitle : words.assignTitle}
        description={form?.editing ? words.editText : words.assignText}
        busy={saving.pending}
        error={saving.error ? errorMessage(saving.error, 'Failed to save') : null}
        submitLabel={form?.editing ? 'Update' : 'Assign'}
        submitDisabled={form?.typeId === null}
        onClose={() => setForm(null)}
        onSubmit={save}
      >
        {form ? (
          <>
            {form.editing ? (
              <p className="text-sm font-medium">{form.editing.name}</p>
            ) : (
              <div className="space-y-1.5">
                <p className="text-sm font-medium">{words.chooser}</p>
                <TypeChooser
                  types={types}
                  assigned={assigned}
                  selected={form.typeId}
                  onSelect={(type: PayItemType) =>
                    setForm({
                      ...form,
                      typeId: type.id,
                      typeOfType: type.type,
                      overrideType: kind === 'allowances' ? type.type : form.overrideType,
                    })
                  }
                />
              </div>
            )}
            {kind === 'allowances' ? (
              <Field label="Type (optional override)" htmlFor="item-override-type">
                <Select
                  id="item-override-type"
                  value={form.overrideType}
                  onChange={(event) => setForm({ ...form, overrideType: event.target.value })}
                >
                  <option value="">Use type default</option>
                  <option value="fixed">Fixed</option>
                  <option value="percent">Percent</option>
                </Select>
              </Field>
            ) : null}
            <Field label={kind === 'allowances' ? 'Value (optional override)' : 'Value'} htmlFor="item-value">
              <Input
                id="item-value"
                type="number"
                min="0"
                step="0.01"
                placeholder={placeholderType === 'percent' ? 'e.g. 5 for 5%' : 'e.g. 250.00'}
                value={form.value}
                onChange={(event) => setForm({ ...form, value: event.target.value })}
              />
              <p className="text-xs text-muted-foreground">
                {kind === 'allowances'
                  ? "Leave blank to use the type's default value."
                  : 'Leave blank to use default value from the type.'}
              </p>
            </Field>
            {kind === 'deductions' ? (
              <label className="flex items-center gap-2 text-sm">
                <input
                  type="checkbox"
                  checked={form.active}
                  onChange={(event) => setForm({ ...form, active: event.target.checked })}
                />
                Active
              </label>
            ) : null}
          </>
        ) : null}
      </FormDialog>
      <ConfirmDialog
        open={removing !== null}
        title={words.removeQuestion}
        text={removing?.name ?? ''}
        confirmLabel="Remove"
        busyLabel="Removing..."
        busy={removal.pending}
        error={removal.error}
        onCancel={() => setRemoving(null)}
        onConfirm={() => void remove()}
      />
    </Card>
  );
}
