import { useState } from 'react';
import { errorMessage } from '@/core/api';
import { formatDate } from '@/core/lib/dates';
import { useEntity } from '@/core/lib/useEntity';
import { Button, Dialog, Field, Input } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { recurringApi } from '../recurringApi';

const EVERY = [
  { months: 1, label: 'Every month' },
  { months: 2, label: 'Every two months' },
  { months: 3, label: 'Every quarter' },
  { months: 6, label: 'Every six months' },
  { months: 12, label: 'Every year' },
];

/**
 * The business's recurring tasks: each makes one task per period, due on its day of the month,
 * from this month (Johannesburg's, as the service counts it).
 */
export default function RecurringTasksDialog({
  open,
  portfolioId,
  onClose,
  onChanged,
}: {
  open: boolean;
  portfolioId: string | number;
  onClose: () => void;
  onChanged: () => void;
}) {
  const list = useEntity(open ? ['recurrences', portfolioId] : null, () => recurringApi.list(portfolioId), {
    errorMessage: 'Failed to load recurring tasks',
  });
  const [title, setTitle] = useState('');
  const [day, setDay] = useState('7');
  const [months, setMonths] = useState('1');
  const [lead, setLead] = useState('7');
  const [problem, setProblem] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const run = async (action: () => Promise<unknown>, failure: string) => {
    setBusy(true);
    setProblem(null);
    try {
      await action();
      list.reload();
      onChanged();
      return true;
    } catch (error) {
      setProblem(`${failure}: ${errorMessage(error, 'please try again.')}`);
      return false;
    } finally {
      setBusy(false);
    }
  };
  const add = async () => {
    const dayNumber = Number(day);
    if (!title.trim()) return setProblem('Enter what has to be done, such as "Submit EMP201".');
    if (!Number.isInteger(dayNumber) || dayNumber < 1 || dayNumber > 31) return setProblem('The day of the month is 1 to 31.');
    const ok = await run(
      () =>
        recurringApi.create(portfolioId, {
          title: title.trim(),
          day_of_month: dayNumber,
          interval_months: Number(months),
          lead_days: Math.max(0, Math.min(60, Math.round(Number(lead) || 0))),
        }),
      'Failed to create the recurring task',
    );
    if (ok) setTitle('');
  };

  return (
    <Dialog open={open} onOpenChange={(next) => (!next && !busy ? onClose() : undefined)} title="Recurring Tasks">
      <div className="space-y-4">
        {problem ? <ErrorBanner message={problem} /> : null}
        <ul className="space-y-2" aria-label="Recurring tasks">
          {(list.data ?? []).map((r) => (
            <li key={r.id} className="flex items-center justify-between gap-2 rounded border p-2 text-sm">
              <span>
                <span className="font-medium">{r.title}</span> —{' '}
                {EVERY.find((e) => e.months === r.interval_months)?.label ?? `Every ${r.interval_months} months`} on day{' '}
                {r.day_of_month}
                {r.current_due_date ? `, next due ${formatDate(r.current_due_date)}` : ''}
              </span>
              <Button
                size="sm"
                variant="outline"
                disabled={busy}
                aria-label={`Delete recurring ${r.title}`}
                onClick={() => void run(() => recurringApi.remove(portfolioId, r.id), 'Failed to delete')}
              >
                Delete
              </Button>
            </li>
          ))}
          {list.data && list.data.length === 0 ? <li className="text-sm text-muted-foreground">No recurring tasks yet</li> : null}
        </ul>
        <form
          className="grid gap-3 sm:grid-cols-2"
          aria-label="New recurring task"
          onSubmit={(e) => {
            e.preventDefault();
            void add();
          }}
        >
          <Field label="Task" htmlFor="recurring-title" className="sm:col-span-2">
            <Input id="recurring-title" placeholder="Submit EMP201" value={title} onChange={(e) => setTitle(e.target.value)} />
          </Field>
          <Field label="Repeats" htmlFor="recurring-every">
            <Select id="recurring-every" value={months} onChange={(e) => setMonths(e.target.value)}>
              {EVERY.map((e) => (
                <option key={e.months} value={String(e.months)}>
                  {e.label}
                </option>
              ))}
            </Select>
          </Field>
          <Field label="Due on day" htmlFor="recurring-day">
            <Input id="recurring-day" type="number" min={1} max={31} value={day} onChange={(e) => setDay(e.target.value)} />
          </Field>
          <Field label="Show days ahead" htmlFor="recurring-lead">
            <Input id="recurring-lead" type="number" min={0} max={60} value={lead} onChange={(e) => setLead(e.target.value)} />
          </Field>
          <div className="flex items-end">
            <Button type="submit" disabled={busy}>
              Add recurring task
            </Button>
          </div>
        </form>
      </div>
    </Dialog>
  );
}
