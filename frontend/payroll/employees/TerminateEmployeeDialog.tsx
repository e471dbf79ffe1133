import { useEffect, useState } from 'react';
import { errorMessage } from '@/core/api';
import { useMutation } from '@/core/lib/useMutation';
import { Field, FormDialog, Input, Textarea } from '@/core/ui';
import { Select } from '@/core/ui/Select';
import { employeesApi } from './api';
import {
  EMPTY_TERMINATION,
  fullName,
  TERMINATION_CODES,
  terminationError,
  type Employee,
  type TerminationForm,
} from './employeeRules';

/**
 * Ends an employment: the last day worked, the UIF employment status code and the reason. The
 * employee is archived with their payslips, which are kept with the payroll records.
 */
export function TerminateEmployeeDialog({
  portfolioId,
  employee,
  onClose,
  onDone,
}: {
  portfolioId: number | string;
  employee: Employee | null;
  onClose: () => void;
  onDone: () => void;
}) {
  const [form, setForm] = useState<TerminationForm>(EMPTY_TERMINATION);
  const [error, setError] = useState<string | null>(null);
  const saving = useMutation(
    (id: number, body: Record<string, unknown>) => employeesApi.terminate(portfolioId, id, body),
    [portfolioId],
  );
  useEffect(() => {
    if (employee) {
      setForm(EMPTY_TERMINATION);
      setError(null);
    }
  }, [employee]);
  const change = (key: keyof TerminationForm, value: string) => {
    setForm((previous) => ({ ...previous, [key]: value }));
    setError(null);
  };
  const submit = async () => {
    if (!employee) return;
    const failed = terminationError(form);
    if (failed) {
      setError(failed);
      return;
    }
    const result = await saving.run(employee.id, { ...form, reason: form.reason.trim() });
    if (!result.ok) {
      setError(errorMessage(result.error, 'Failed to terminate employee'));
      return;
    }
    onDone();
  };

  return (
    <FormDialog
      open={employee !== null}
      title={`Terminate ${employee ? fullName(employee) : ''}`}
      description="The employee is archived with their payslips and payroll records, which are kept for five years."
      busy={saving.pending}
      error={error}
      submitLabel={saving.pending ? 'Terminating...' : 'Terminate'}
      onClose={onClose}
      onSubmit={submit}
    >
      <Field label="Last day worked" htmlFor="termination-last-day">
        <Input
          id="termination-last-day"
          type="date"
          value={form.last_day_worked}
          onChange={(event) => change('last_day_worked', event.target.value)}
        />
      </Field>
      <Field label="UIF employment status" htmlFor="termination-code">
        <Select
          id="termination-code"
          value={form.uif_status_code}
          onChange={(event) => change('uif_status_code', event.target.value)}
        >
          <option value="">Choose a status code</option>
          {TERMINATION_CODES.map(([code, label]) => (
            <option key={code} value={code}>
              {code} {label}
            </option>
          ))}
        </Select>
      </Field>
      <Field label="Reason" htmlFor="termination-reason">
        <Textarea id="termination-reason" value={form.reason} onChange={(event) => change('reason', event.target.value)} />
      </Field>
      <Field label="Notes (optional)" htmlFor="termination-notes">
        <Textarea id="termination-notes" value={form.notes} onChange={(event) => change('notes', event.target.value)} />
      </Field>
    </FormDialog>
  );
}
