import { useState } from 'react';
import { useNavigate } from 'react-router';
import { formatLongDate } from '@/core/lib/dates';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { useMutation } from '@/core/lib/useMutation';
import { Button, Card, CardContent, Field, Input, Textarea } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { payrollRunsApi } from './api';
import { createRunBody, defaultDates } from './runRules';

const longDate = (value: string) => formatLongDate(value);

export default function PayrollRunCreateView() {
  const navigate = useNavigate();
  const { portfolioId, requireId } = usePortfolioScope();
  const [form, setForm] = useState(() => ({ ...defaultDates(), notes: '', frequency: 'monthly', runType: 'regular' }));
  const [problem, setProblem] = useState<string | null>(null);
  const saving = useMutation((body: Record<string, unknown>) => payrollRunsApi.create(requireId(), body), [requireId], {
    errorMessage: 'Failed to create payroll run',
  });
  const set = (key: keyof typeof form) => (event: { target: { value: string } }) =>
    setForm((f) => ({ ...f, [key]: event.target.value }));

  const submit = async () => {
    const checked = createRunBody(form);
    if (!checked.ok) {
      setProblem(checked.message);
      return;
    }
    setProblem(null);
    const result = await saving.run(checked.body);
    if (result.ok) navigate('/payroll/runs');
  };

  return (
    <div className="mx-auto max-w-2xl space-y-6">
      <div>
        <h1 className="text-2xl font-semibold">Create Payroll Run</h1>
        <p className="text-sm text-muted-foreground">Define pay period and payment date</p>
      </div>
      <Card>
        <CardContent className="space-y-4 pt-6">
          <ErrorBanner message={problem ?? saving.error} />
          <div className="grid gap-4 sm:grid-cols-3">
            <Field label="Pay Period Start" htmlFor="run-start">
              <Input id="run-start" type="date" value={form.start} onChange={set('start')} />
            </Field>
            <Field label="Pay Period End" htmlFor="run-end">
              <Input id="run-end" type="date" value={form.end} onChange={set('end')} />
            </Field>
            <Field label="Payment Date" htmlFor="run-payment">
              <Input id="run-payment" type="date" value={form.payment} onChange={set('payment')} />
            </Field>
          </div>
          <div className="grid gap-4 sm:grid-cols-2">
            <Field label="Pay frequency" htmlFor="run-frequency">
              <Select id="run-frequency" value={form.frequency} onChange={set('frequency')}>
                <option value="monthly">Monthly</option>
                <option value="fortnightly">Fortnightly</option>
                <option value="weekly">Weekly</option>
              </Select>
            </Field>
            <Field label="Run type" htmlFor="run-type">
              <Select id="run-type" value={form.runType} onChange={set('runType')}>
                <option value="regular">Regular pay</option>
                <option value="supplementary">Supplementary (other earnings only)</option>
              </Select>
            </Field>
          </div>
          <Field label="Notes" htmlFor="run-notes">
            <Textarea
              id="run-notes"
              placeholder="Optional notes about this payroll run"
              value={form.notes}
              onChange={set('notes')}
            />
          </Field>
          <section className="rounded-md border p-4 text-sm" aria-label="Run Summary">
            <h2 className="mb-2 font-medium">Run Summary</h2>
            <p>
              Pay period: {longDate(form.start)} — {longDate(form.end)}
            </p>
            <p>Payment date: {longDate(form.payment)}</p>
          </section>
          <div className="flex justify-end gap-2">
            <Button variant="outline" onClick={() => navigate(-1)}>
              Cancel
            </Button>
            <Button onClick={submit} disabled={saving.pending || portfolioId === undefined}>
              {saving.pending ? 'Saving…' : 'Create Run'}
            </Button>
          </div>
        </CardContent>
      </Card>
    </div>
  );
}
