import { useState } from 'react';
import { Plus } from 'lucide-react';
import { errorMessage } from '@/core/api';
import { formatDate, todayLocal } from '@/core/lib/dates';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardHeader, CardTitle, Field, Input, TableHead, FormDialog } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { leaveApi } from './api';
import { workingDays } from './leaveDays';
import { beyondBalanceQuestion, readRequests, readSummary, requestBody, typeLabel, type RequestForm } from './leaveRules';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';

const figure = (value: unknown) => (value === undefined || value === null || value === '' ? '—' : String(value));

/** The "Leave" tab: balances per type, requests with their decisions, and a new request. */
export function EmployeeLeavePanel({ portfolioId, leaveKey }: { portfolioId: number | string; leaveKey: string }) {
  const [form, setForm] = useState<RequestForm | null>(null);
  const [formError, setFormError] = useState<string | null>(null);
  const data = useResource(async () => {
    const [summary, requests, types] = await Promise.all([
      leaveApi.summary(portfolioId, leaveKey),
      leaveApi.requests(portfolioId, leaveKey),
      leaveApi.listTypes(portfolioId),
    ]);
    return { summary: { ...readSummary(summary), asOf: summary.as_of }, requests: readRequests(requests), types: types.rows };
  }, [portfolioId, leaveKey]);
  const submit = useMutation(
    (body: Record<string, unknown>) => leaveApi.createRequest(portfolioId, leaveKey, body),
    [portfolioId, leaveKey],
  );
  const decision = useMutation(
    (id: number, action: 'approve' | 'reject' | 'cancel', beyondBalance: boolean) =>
      leaveApi.decide(portfolioId, id, action, beyondBalance),
    [portfolioId],
  );
  const [beyond, setBeyond] = useState<{ id: number; question: string } | null>(null);
  const balances = data.data?.summary.balances ?? null;
  const asOf = data.data?.summary.asOf;
  const requests = data.data?.requests ?? [];
  const types = data.data?.types ?? [];

  const send = async () => {
    if (!form) return;
    const built = requestBody(form);
    if ('error' in built) {
      setFormError(built.error);
      return;
    }
    const result = await submit.run(built.body);
    if (!result.ok) {
      const text = errorMessage(result.error, '');
      setFormError(text || 'Failed to submit request.');
      return;
    }
    setForm(null);
    data.reload();
  };
  const decide = async (id: number, action: 'approve' | 'reject' | 'cancel', beyondBalance = false) => {
    const result = await decision.run(id, action, beyondBalance);
    if (result.ok) {
      setBeyond(null);
      data.reload();
      return;
    }
    // More days than the balance holds: the service asks first, and so does the view.
    const question = action === 'approve' && !beyondBalance ? beyondBalanceQuestion(result.error) : null;
    if (question) {
      decision.reset();
      setBeyond({ id, question });
    }
  };

  return (
    <div className="space-y-6">
      <ErrorBanner
        message={data.error ?? (decision.error ? errorMessage(decision.error, 'The request could not be updated') : null)}
      />
      <Card>
        <CardHeader>
          <CardTitle>Leave Balances</CardTitle>
          {asOf ? <p className="text-sm text-muted-foreground">Earned from the start date, as of {formatDate(asOf)}</p> : null}
        </CardHeader>
        <CardContent className="space-y-4">
          {balances && balances.length > 0 ? (
            balances.map((b) => (
              <div key={b.leave_type_id}>
                <p className="font-medium">{typeLabel(b.name, b.code)}</p>
                <dl className="mt-1 grid grid-cols-2 gap-2 text-sm sm:grid-cols-5">
                  {(
                    [
                      ['Allocated', b.allocated],
                      ['Used', b.used],
                      ['Pending', b.pending],
                      ['Carried Forward', b.carried_forward],
                      ['Available', b.available],
                    ] as const
                  ).map(([label, value]) => (
                    <div key={label}>
                      <dt className="text-muted-foreground">{label}</dt>
                      <dd data-testid={`${b.code || b.leave_type_id}-${label}`}>{figure(value)}</dd>
                    </div>
                  ))}
                </dl>
              </div>
            ))
          ) : (
            <p className="text-sm text-muted-foreground">{data.loading ? 'Loading…' : 'No leave types yet.'}</p>
          )}
        </CardContent>
      </Card>
      <Card>
        <CardHeader className="flex-row items-center justify-between space-y-0">
          <CardTitle>Leave Requests</CardTitle>
          <Button
            size="sm"
            onClick={() => {
              submit.reset();
              setFormError(null);
              setForm({ start: todayLocal(), end: todayLocal(), unit: 'day', total: '', typeId: '' });
              if (types.length === 0) data.reload();
            }}
          >
            <Plus className="h-4 w-4" aria-hidden="true" /> New Request
          </Button>
        </CardHeader>
        <CardContent className="overflow-x-auto">
          <table className="w-full text-sm">
            <TableHead columns={['Start', 'End', 'Type', 'Unit', 'Total', 'Status', 'Actions']} cellClassName="px-3 py-2" />
            <tbody>
              {data.loading ? (
                <tr>
                  <td colSpan={7} className="px-3 py-4 text-muted-foreground">
                    Loading...
                  </td>
                </tr>
              ) : requests.length === 0 ? (
                <tr>
                  <td colSpan={7} className="px-3 py-4 text-center text-muted-foreground">
                    No leave requests.
                  </td>
                </tr>
              ) : (
                requests.map((r) => (
                  <tr key={r.id} className="border-b border-border last:border-0">
                    <td className="px-3 py-2">{formatDate(r.start)}</td>
                    <td className="px-3 py-2">{formatDate(r.end)}</td>
                    <td className="px-3 py-2">{r.typeName ? typeLabel(r.typeName, r.code) : '—'}</td>
                    <td className="px-3 py-2">{r.unit}</td>
                    <td className="px-3 py-2">{r.total}</td>
                    <td className="px-3 py-2">{r.status}</td>
                    <td className="px-3 py-2">
                      <div className="flex gap-1">
                        {r.status === 'pending' ? (
                          <>
                            <Button
                              size="sm"
                              variant="outline"
                              disabled={decision.pending}
                              onClick={() => void decide(r.id, 'approve')}
                            >
                              Approve
                            </Button>
                            <Button
                              size="sm"
                              variant="outline"
                              disabled={decision.pending}
                              onClick={() => void decide(r.id, 'reject')}
                            >
                              Reject
                            </Button>
                          </>
                        ) : null}
                        {r.status !== 'cancelled' ? (
                          <Button
                            size="sm"
                            variant="ghost"
                            disabled={decision.pending}
                            onClick={() => void decide(r.id, 'cancel')}
                          >
                            Cancel
                          </Button>
                        ) : null}
                      </div>
                    </td>
                  </tr>
                ))
              )}
            </tbody>
          </table>
        </CardContent>
      </Card>
      <FormDialog
        open={form !== null}
        title="New Leave Request"
        description="Submit a leave request for approval."
        busy={submit.pending}
        error={formError}
        submitLabel={submit.pending ? 'Submitting...' : 'Submit'}
        onClose={() => setForm(null)}
        onSubmit={send}
      >
        {form ? (
          <>
            <div className="grid gap-4 sm:grid-cols-2">
              <Field label="Start" htmlFor="leave-start">
                <Input
                  id="leave-start"
                  type="date"
                  value={form.start}
                  onChange={(event) => setForm({ ...form, start: event.target.value })}
                />
              </Field>
              <Field label="End" htmlFor="leave-end">
                <Input
                  id="leave-end"
                  type="date"
                  value={form.end}
                  onChange={(event) => setForm({ ...form, end: event.target.value })}
                />
              </Field>
            </div>
            <Field label="Unit" htmlFor="leave-unit">
              <Select
                id="leave-unit"
                value={form.unit}
                onChange={(event) => setForm({ ...form, unit: event.target.value === 'hour' ? 'hour' : 'day' })}
              >
                <option value="day">Day</option>
                <option value="hour">Hour</option>
              </Select>
            </Field>
            {form.unit === 'hour' ? (
              <Field label="Total Amount (hours)" htmlFor="leave-total">
                <Input
                  id="leave-total"
                  type="number"
                  step="0.1"
                  min="0"
                  value={form.total}
                  onChange={(event) => setForm({ ...form, total: event.target.value })}
                />
              </Field>
            ) : (
              <p className="text-sm" data-testid="leave-working-days">
                {`Working days: ${workingDays(form.start, form.end)} (weekends and public holidays are not counted)`}
              </p>
            )}
            <Field label="Leave Type *" htmlFor="leave-type">
              {types.length === 0 ? (
                <div className="flex items-center gap-2 text-sm">
                  <span>No leave types found.</span>
                  <Button size="sm" variant="outline" onClick={data.reload}>
                    Refresh
                  </Button>
                </div>
              ) : (
                <Select
                  id="leave-type"
                  value={form.typeId}
                  onChange={(event) => setForm({ ...form, typeId: event.target.value })}
                >
                  <option value="">Select a leave type...</option>
                  {types.map((t) => (
                    <option key={t.id} value={String(t.id)}>
                      {`${typeLabel(t.name, t.code)}${t.is_active ? '' : ' [inactive]'}`}
                    </option>
                  ))}
                </Select>
              )}
            </Field>
          </>
        ) : null}
      </FormDialog>
      <ConfirmDialog
        open={beyond !== null}
        title="Approve beyond the balance?"
        text={beyond?.question ?? ''}
        confirmLabel="Approve anyway"
        busyLabel="Approving..."
        busy={decision.pending}
        error={decision.error}
        onCancel={() => setBeyond(null)}
        onConfirm={() => (beyond ? void decide(beyond.id, 'approve', true) : undefined)}
      />
    </div>
  );
}
