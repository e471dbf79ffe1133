import { useState } from 'react';
import { useNavigate } from 'react-router';
import { Plus } from 'lucide-react';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { toast } from '@/core/lib/toast';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, Field, Textarea } from '@/core/ui';
import { FormDialog } from '@/core/ui/FormDialog';
import { DataTable } from '@/core/ui/DataTable';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { ErrorBanner } from '@/core/ui/Feedback';
import { payrollRunsApi } from './api';
import { RunHoursDialog } from './RunHoursDialog';
import { BankPaymentsDialog } from '../returns/BankPaymentsDialog';
import { RunPaymentDialog } from './RunPaymentDialog';
import { canProcess, canReverse, runKind, runLabel, statusTone, type PayrollRun } from './runRules';
import { Permitted } from '@/core/permissions/PermissionState';

const TONES = {
  green: 'border-success/30 bg-success/10 text-success',
  yellow: 'border-yellow-600/30 bg-yellow-100 text-yellow-900',
  red: 'border-destructive/30 bg-destructive/10 text-destructive',
  neutral: 'border-border bg-background',
};

const CREATOR_FALLBACK = 'Payroll administrator';

export default function PayrollRunListView() {
  const navigate = useNavigate();
  const { portfolio: currentPortfolio, portfolioId, requireId } = usePortfolioScope();
  const settings = (currentPortfolio as { settings?: { currency?: string }; currency?: string } | null) ?? null;
  const currency = settings?.settings?.currency || settings?.currency || 'ZAR';
  const money = (v: unknown) => (v === undefined || v === null || v === '' ? '—' : formatMoney(v, currency));
  const [confirming, setConfirming] = useState<PayrollRun | null>(null);
  const [reversing, setReversing] = useState<PayrollRun | null>(null);
  const [hoursOf, setHoursOf] = useState<PayrollRun | null>(null);
  const [reason, setReason] = useState('');
  const [paying, setPaying] = useState<PayrollRun | null>(null);
  const [payingStaff, setPayingStaff] = useState<PayrollRun | null>(null);

  const list = useResource(portfolioId === undefined ? null : () => payrollRunsApi.list(portfolioId), [portfolioId], {
    errorMessage: 'Failed to fetch payroll runs',
  });
  const processing = useMutation((run: PayrollRun) => payrollRunsApi.process(requireId(), run.id), [requireId], {
    errorMessage: 'Failed to process payroll run',
  });
  const reversal = useMutation(
    (run: PayrollRun) => payrollRunsApi.reverse(requireId(), run.id, reason.trim()),
    [requireId, reason],
    { errorMessage: 'Failed to reverse payroll run' },
  );
  const rows = list.data?.items ?? [];
  const reverse = async () => {
    if (!reversing) return;
    const run = reversing;
    const result = await reversal.run(run);
    if (!result.ok) return;
    setReversing(null);
    toast({ title: 'Payroll run reversed', description: `Run #${runLabel(run)} reversed by run #${runLabel(result.value)}.` });
    list.reload();
  };
  const pagination = list.data?.pagination;

  const process = async () => {
    if (!confirming) return;
    const run = confirming;
    const result = await processing.run(run);
    if (!result.ok) return;
    setConfirming(null);
    toast({ title: 'Payroll run processed', description: `Run #${runLabel(run)} processed successfully.` });
    list.reload();
  };

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">Payroll Runs</h1>
          <p className="text-sm text-muted-foreground">View and manage payroll runs</p>
          {pagination?.total_pages ? (
            <p className="text-sm text-muted-foreground">
              Page {pagination.current_page} of {pagination.total_pages} • Total {pagination.total}
            </p>
          ) : null}
        </div>
        <Permitted permission="Payroll.create">
          <Button onClick={() => navigate('/payroll/runs/create')}>
            <Plus className="h-4 w-4" aria-hidden="true" /> Create Run
          </Button>
        </Permitted>
      </div>
      <ErrorBanner message={list.error} />
      <Card>
        <CardContent className="p-0">
          <DataTable
            label="Payroll runs"
            rows={rows}
            rowKey={(run) => run.id}
            loading={list.loading}
            empty="No payroll runs yet"
            columns={[
              { header: 'Run #', cell: (run) => runLabel(run), sortValue: (run) => run.run_number, className: 'font-medium' },
              {
                header: 'Pay Period',
                cell: (run) => `${formatDate(run.pay_period_start)} — ${formatDate(run.pay_period_end)}`,
                sortValue: (run) => run.pay_period_start,
              },
              { header: 'Payment Date', cell: (run) => formatDate(run.payment_date), sortValue: (run) => run.payment_date },
              { header: 'Kind', cell: (run) => runKind(run), sortValue: (run) => runKind(run) },
              { header: 'Tax table', cell: (run) => run.tax_table || run.tax_year || '—' },
              {
                header: 'Status',
                cell: (run) => (
                  <>
                    <span
                      className={`inline-flex rounded-full border px-2 py-0.5 text-xs font-medium ${TONES[statusTone(run.status)]}`}
                    >
                      {run.status}
                    </span>
                    {run.tax_notice ? <p className="mt-1 text-xs text-muted-foreground">{run.tax_notice}</p> : null}
                    {run.reversal_reason ? <p className="mt-1 text-xs text-muted-foreground">{run.reversal_reason}</p> : null}
                  </>
                ),
                sortValue: (run) => run.status,
              },
              { header: 'Gross', cell: (run) => money(run.total_gross), sortValue: (run) => run.total_gross },
              { header: 'Deductions', cell: (run) => money(run.total_deductions), sortValue: (run) => run.total_deductions },
              { header: 'ETI', cell: (run) => money(run.total_eti), sortValue: (run) => run.total_eti },
              { header: 'Created By', cell: (run) => run.created_by_name || CREATOR_FALLBACK },
              { header: 'Notes', cell: (run) => run.notes || '—' },
              {
                header: 'Actions',
                cell: (run) =>
                  canProcess(run) ? (
                    <div className="flex gap-1">
                      <Permitted permission="Payroll.create">
                        <Button
                          size="sm"
                          variant="outline"
                          aria-label={`Hours for run ${runLabel(run)}`}
                          onClick={() => setHoursOf(run)}
                        >
                          Hours
                        </Button>
                      </Permitted>
                      <Permitted permission="Payroll.process">
                        <Button
                          size="sm"
                          onClick={() => {
                            processing.reset();
                            setConfirming(run);
                          }}
                        >
                          Process
                        </Button>
                      </Permitted>
                    </div>
                  ) : canReverse(run) ? (
                    <div className="flex gap-1">
                      <Permitted permission="Payroll.export">
                        <Button
                          size="sm"
                          variant="outline"
                          aria-label={`Pay staff of run ${runLabel(run)}`}
                          onClick={() => setPayingStaff(run)}
                        >
                          Pay staff
                        </Button>
                      </Permitted>
                      <Permitted permission="Payroll.process">
                        <Button
                          size="sm"
                          variant="outline"
                          aria-label={`Reverse run ${runLabel(run)}`}
                          onClick={() => {
                            reversal.reset();
                            setReason('');
                            setReversing(run);
                          }}
                        >
                          Reverse
                        </Button>
                      </Permitted>
                    </div>
                  ) : run.status.toLowerCase() === 'processed' ? (
                    <Permitted permission="Payroll.process">
                      <Button size="sm" variant="outline" onClick={() => setPaying(run)}>
                        Record payment
                      </Button>
                    </Permitted>
                  ) : null,
              },
            ]}
          />
        </CardContent>
      </Card>
      <ConfirmDialog
        open={confirming !== null}
        title="Process payroll run"
        text={
          confirming ? `Process run #${runLabel(confirming)}? Payslips are worked out once and cannot be processed again.` : ''
        }
        confirmLabel="Process"
        busyLabel="Processing"
        busy={processing.pending}
        error={processing.error}
        onConfirm={process}
        onCancel={() => setConfirming(null)}
      />
      <RunHoursDialog run={hoursOf} portfolioId={portfolioId} onClose={() => setHoursOf(null)} />
      <FormDialog
        open={reversing !== null}
        title="Reverse payroll run"
        description={
          reversing
            ? `Run #${runLabel(reversing)} stays as issued; a reversing run of negative payslips is made, and a corrected run may follow.`
            : undefined
        }
        busy={reversal.pending}
        error={reversal.error}
        submitLabel={reversal.pending ? 'Reversing…' : 'Reverse run'}
        submitDisabled={reason.trim() === ''}
        onClose={() => setReversing(null)}
        onSubmit={reverse}
      >
        <Field label="Reason" htmlFor="reverse-reason">
          <Textarea id="reverse-reason" value={reason} onChange={(event) => setReason(event.target.value)} />
        </Field>
      </FormDialog>
      {portfolioId !== undefined ? (
        <BankPaymentsDialog
          portfolioId={portfolioId}
          run={payingStaff ? { id: payingStaff.id, label: runLabel(payingStaff) } : null}
          onClose={() => setPayingStaff(null)}
        />
      ) : null}
      <RunPaymentDialog
        run={paying}
        onClose={() => setPaying(null)}
        onPaid={() => {
          toast({ title: 'Payment recorded', description: paying ? `Run #${runLabel(paying)} paid.` : undefined });
          setPaying(null);
        }}
      />
    </div>
  );
}
