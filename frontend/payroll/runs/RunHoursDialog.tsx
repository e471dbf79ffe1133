// Hours worked this run by each employee; blank is their normal hours. Hourly staff are paid the
// hours (public holidays on a normal working day on top); a salaried part-timer's hours count
// towards the employment tax incentive only.
import { useEffect, useState } from 'react';
import { errorMessage } from '@/core/api';
import { Field, Input } from '@/core/ui';
import { FormDialog } from '@/core/ui/FormDialog';
import { payrollRunsApi, type RunHours } from './api';
import { runLabel, type PayrollRun } from './runRules';

export function RunHoursDialog({
  run,
  portfolioId,
  onClose,
}: {
  run: PayrollRun | null;
  portfolioId: string | number | undefined;
  onClose: () => void;
}) {
  const [rows, setRows] = useState<RunHours[] | null>(null);
  const [typed, setTyped] = useState<Record<number, string>>({});
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    setRows(null);
    setTyped({});
    setError(null);
    if (!run || portfolioId === undefined) return;
    let current = true;
    payrollRunsApi
      .hours(portfolioId, run.id)
      .then((list) => {
        if (!current) return;
        setRows(list);
        setTyped(Object.fromEntries(list.map((r) => [r.employee_id, r.hours ?? ''])));
      })
      .catch((e: unknown) => current && setError(errorMessage(e, 'Failed to fetch hours')));
    return () => {
      current = false;
    };
  }, [run, portfolioId]);

  const save = async () => {
    if (!run || portfolioId === undefined || !rows) return;
    setBusy(true);
    setError(null);
    try {
      for (const row of rows) {
        const value = (typed[row.employee_id] ?? '').trim();
        if (value === '' || value === (row.hours ?? '')) continue;
        const hours = Number(value);
        if (!Number.isFinite(hours) || hours < 0 || hours > 744) throw new Error(`Hours for ${row.name}: 0 to 744.`);
        await payrollRunsApi.setHours(portfolioId, run.id, row.employee_id, hours.toFixed(2));
      }
      onClose();
    } catch (e) {
      setError(errorMessage(e, 'Failed to save hours'));
    } finally {
      setBusy(false);
    }
  };

  return (
    <FormDialog
      open={run !== null}
      title={run ? `Hours worked – run #${runLabel(run)}` : 'Hours worked'}
      description="Leave blank for the normal hours. Hourly staff are paid these hours, with public holidays on a normal working day on top; a salaried employee's hours count only towards the employment tax incentive."
      busy={busy}
      error={error}
      submitLabel={busy ? 'Saving…' : 'Save hours'}
      onClose={onClose}
      onSubmit={save}
    >
      {rows === null ? <p className="text-sm text-muted-foreground">Loading…</p> : null}
      {rows !== null && rows.length === 0 ? (
        <p className="text-sm text-muted-foreground">No employees are paid by this run.</p>
      ) : null}
      {rows?.map((row) => (
        <Field
          key={row.employee_id}
          label={`${row.name} (${row.employee_number})${row.salary_type === 'hourly' ? '' : ' – salaried'}`}
          htmlFor={`hours-${row.employee_id}`}
        >
          <Input
            id={`hours-${row.employee_id}`}
            type="number"
            min={0}
            step="0.25"
            placeholder={`${row.normal_hours} normal hours`}
            value={typed[row.employee_id] ?? ''}
            onChange={(event) => setTyped({ ...typed, [row.employee_id]: event.target.value })}
          />
        </Field>
      ))}
    </FormDialog>
  );
}
