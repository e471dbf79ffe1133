import { useEffect, useState } from 'react';
import { toast } from '@/core/lib/toast';
import { invalidate, useEntity } from '@/core/lib/useEntity';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { Button, Card, CardContent, CardHeader, CardTitle, Field, Input } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { parseSteps, remindersApi, stepLabel } from './api';

/** The business's reminder steps, on or off, and a pass of the reminders due now. */
export default function ReminderSettingsView() {
  const { portfolioId, requireId } = usePortfolioScope();
  const settings = useEntity(portfolioId === undefined ? null : ['reminder-settings', portfolioId], () =>
    remindersApi.settings(requireId()),
  );
  const [enabled, setEnabled] = useState(false);
  const [receipts, setReceipts] = useState(false);
  const [steps, setSteps] = useState('');
  useEffect(() => {
    if (!settings.data) return;
    setEnabled(settings.data.enabled);
    setReceipts(settings.data.receipts);
    setSteps(settings.data.steps.join(', '));
  }, [settings.data]);
  const parsed = parseSteps(steps);
  const saving = useMutation(
    (body: { enabled: boolean; receipts: boolean; steps: number[]; version: number }) => remindersApi.save(requireId(), body),
    [requireId],
    { errorMessage: 'Failed to save the reminders' },
  );
  const sending = useMutation(() => remindersApi.runNow(requireId()), [requireId], { errorMessage: 'Failed to send reminders' });

  const save = async () => {
    const result = await saving.run({ enabled, receipts, steps: parsed ?? [], version: settings.data?.version ?? 0 });
    if (!result.ok) return;
    settings.setData(() => result.value);
    toast({ title: 'Reminder settings saved' });
  };
  const sendNow = async () => {
    const result = await sending.run();
    if (!result.ok) return;
    toast({ title: `${result.value} ${result.value === 1 ? 'reminder' : 'reminders'} sent` });
    if (portfolioId !== undefined) invalidate(['invoice', portfolioId]);
  };

  return (
    <div className="space-y-6">
      <header className="flex flex-wrap items-center gap-4">
        <div className="flex-1">
          <h1 className="text-2xl font-bold">Payment Reminders</h1>
          <p className="text-muted-foreground">
            Open invoices are reminded by e-mail on each step, once; clients can be opted out on their record.
          </p>
        </div>
        <Button variant="outline" onClick={() => void sendNow()} disabled={sending.pending || !settings.data?.enabled}>
          {sending.pending ? 'Sending…' : 'Send due reminders now'}
        </Button>
      </header>
      <ErrorBanner message={settings.error ?? sending.error} />
      <Card>
        <CardHeader>
          <CardTitle>Reminder steps</CardTitle>
        </CardHeader>
        <CardContent>
          <form
            className="space-y-4"
            onSubmit={(e) => {
              e.preventDefault();
              void save();
            }}
          >
            <label className="flex items-center gap-2 text-sm">
              <input type="checkbox" checked={enabled} onChange={(e) => setEnabled(e.target.checked)} />
              Send payment reminders
            </label>
            <label className="flex items-center gap-2 text-sm">
              <input type="checkbox" checked={receipts} onChange={(e) => setReceipts(e.target.checked)} />
              Mail the client a receipt when a payment is recorded
            </label>
            <Field
              label="Days from the due date (negative before it)"
              htmlFor="reminder-steps"
              error={parsed === null ? 'Enter whole numbers of days, separated by commas.' : null}
            >
              <Input id="reminder-steps" value={steps} placeholder="-3, 0, 7, 14" onChange={(e) => setSteps(e.target.value)} />
            </Field>
            {parsed && parsed.length > 0 && (
              <ul className="list-inside list-disc text-sm text-muted-foreground" aria-label="Reminder steps">
                {parsed.map((d) => (
                  <li key={d}>{stepLabel(d)}</li>
                ))}
              </ul>
            )}
            <ErrorBanner message={saving.error} />
            <Button type="submit" disabled={saving.pending || parsed === null || !settings.data}>
              {saving.pending ? 'Saving…' : 'Save'}
            </Button>
          </form>
        </CardContent>
      </Card>
    </div>
  );
}
