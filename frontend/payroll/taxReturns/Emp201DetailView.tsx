// One month's employer return: its figures (as declared once finalised), what changed in the
// month's payroll since, the payments made, and Finalise, Record payment, PDF and CSV.
import { useState } from 'react';
import { useNavigate, useParams } from 'react-router';
import { errorMessage } from '@/core/api';
import type { Emp201Figures, Emp201Return } from '@/core/api/contract';
import { formatDate, formatDateTime } from '@/core/lib/dates';
import { saveFile } from '@/core/lib/files';
import { formatMoney } from '@/core/lib/money';
import { toast } from '@/core/lib/toast';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardHeader, CardTitle } from '@/core/ui';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { DataTable } from '@/core/ui/DataTable';
import { Badge, ErrorBanner } from '@/core/ui/Feedback';
import { taxReturnsApi } from './api';
import { Emp201PaymentDialog } from './Emp201PaymentDialog';
import { monthName, statusLabel } from './returnRules';

const FIGURES: { key: keyof Emp201Figures; label: string; strong?: boolean }[] = [
  { key: 'paye', label: 'PAYE' },
  { key: 'sdl', label: 'SDL' },
  { key: 'uif_employee', label: 'UIF (employee)' },
  { key: 'uif_employer', label: 'UIF (employer)' },
  { key: 'eti_brought_forward', label: 'ETI brought forward' },
  { key: 'eti_month', label: 'ETI of the month' },
  { key: 'eti_available', label: 'ETI available' },
  { key: 'eti_used', label: 'ETI used' },
  { key: 'eti_carried_forward', label: 'ETI carried forward' },
  { key: 'paye_less_eti', label: 'PAYE less ETI used' },
  { key: 'payable', label: 'Amount payable', strong: true },
];

export default function Emp201DetailView() {
  const { period = '' } = useParams();
  const navigate = useNavigate();
  const { portfolioId, requireId } = usePortfolioScope();
  const loaded = useResource(
    portfolioId === undefined ? null : () => taxReturnsApi.get(portfolioId, period),
    [portfolioId, period],
    { errorMessage: 'Failed to fetch the return' },
  );
  const [confirming, setConfirming] = useState(false);
  const [paying, setPaying] = useState(false);
  const [downloadError, setDownloadError] = useState<string | null>(null);
  const finalising = useMutation(() => taxReturnsApi.finalise(requireId(), period), [requireId, period], {
    errorMessage: 'Failed to finalise the return',
  });
  const ret = loaded.data;
  const show = (updated: Emp201Return) => loaded.setData(() => updated);

  const finalise = async () => {
    const result = await finalising.run();
    if (!result.ok) return;
    setConfirming(false);
    show(result.value);
    toast({ title: 'Return finalised', description: `The return for ${monthName(period)} is declared.` });
  };
  const download = async (kind: 'pdf' | 'csv') => {
    setDownloadError(null);
    try {
      const blob = await (kind === 'pdf' ? taxReturnsApi.pdf(requireId(), period) : taxReturnsApi.csv(requireId(), period));
      saveFile(`emp201-${period}.${kind}`, blob, kind === 'pdf' ? 'application/pdf' : 'text/csv;charset=utf-8');
    } catch (error) {
      setDownloadError(errorMessage(error, `Failed to download the ${kind.toUpperCase()}`));
    }
  };

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <Button variant="outline" size="sm" onClick={() => navigate('/payroll/returns')}>
            Back to tax returns
          </Button>
          <h1 className="mt-2 text-2xl font-semibold">EMP201 — {monthName(period)}</h1>
          {ret ? (
            <p className="text-sm text-muted-foreground">
              Due {formatDate(ret.due_date)} ·{' '}
              <Badge tone={ret.status === 'open' ? 'muted' : 'success'}>{statusLabel(ret.status)}</Badge>
              {ret.finalised_at ? ` · finalised ${formatDateTime(ret.finalised_at)}` : null}
            </p>
          ) : null}
        </div>
        {ret ? (
          <div className="flex flex-wrap gap-2">
            {ret.status === 'open' ? (
              <Button
                onClick={() => {
                  finalising.reset();
                  setConfirming(true);
                }}
              >
                Finalise
              </Button>
            ) : null}
            {ret.status === 'finalised' ? <Button onClick={() => setPaying(true)}>Record payment</Button> : null}
            <Button variant="outline" onClick={() => void download('pdf')}>
              Download PDF
            </Button>
            <Button variant="outline" onClick={() => void download('csv')}>
              Download CSV
            </Button>
          </div>
        ) : null}
      </div>
      <ErrorBanner message={loaded.error ?? downloadError} />
      {ret ? (
        <>
          {ret.differences.length > 0 ? (
            <Card>
              <CardHeader>
                <CardTitle>Payroll changed since finalising</CardTitle>
              </CardHeader>
              <CardContent>
                <p className="mb-2 text-sm text-muted-foreground">
                  The declared figures stand; correct the declaration with the revenue service for these differences.
                </p>
                <ul className="space-y-1 text-sm">
                  {ret.differences.map((d) => (
                    <li key={d.figure}>
                      {d.label}: declared {formatMoney(d.declared)}, now {formatMoney(d.current)} (difference{' '}
                      {formatMoney(d.difference)})
                    </li>
                  ))}
                </ul>
              </CardContent>
            </Card>
          ) : null}
          <Card>
            <CardHeader>
              <CardTitle>{ret.status === 'open' ? 'Figures from processed payroll' : 'Declared figures'}</CardTitle>
            </CardHeader>
            <CardContent>
              <table className="w-full max-w-xl text-sm" aria-label="Return figures">
                <tbody>
                  {FIGURES.map((f) => (
                    <tr key={f.key} className={f.strong ? 'border-t font-semibold' : undefined}>
                      <th scope="row" className="py-1 text-left font-normal">
                        {f.label}
                      </th>
                      <td className="py-1 text-right tabular-nums">{formatMoney(ret.figures[f.key])}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
              <p className="mt-2 text-xs text-muted-foreground">
                {ret.figures.payslip_count} payslips. Unused ETI carries forward to the next month of the half-year beginning{' '}
                {monthName(ret.half_year_start)}.
              </p>
            </CardContent>
          </Card>
          {ret.status !== 'open' ? (
            <Card>
              <CardHeader>
                <CardTitle>Payments</CardTitle>
              </CardHeader>
              <CardContent className="p-0">
                <DataTable
                  label="Payments"
                  rows={ret.payments}
                  rowKey={(p) => p.id}
                  empty="No payment recorded yet"
                  columns={[
                    { header: 'Date', cell: (p) => formatDate(p.payment_date) },
                    { header: 'Reference', cell: (p) => p.reference || '—' },
                    { header: 'Amount', cell: (p) => formatMoney(p.amount) },
                  ]}
                />
                <p className="p-4 text-sm">
                  Paid {formatMoney(ret.paid)} · outstanding {formatMoney(ret.outstanding)}
                </p>
              </CardContent>
            </Card>
          ) : null}
          <ConfirmDialog
            open={confirming}
            title="Finalise return"
            text={`Declare the return for ${monthName(period)}? Its figures are kept as declared: a later change to the month's payroll shows as a difference.`}
            confirmLabel="Finalise"
            busyLabel="Finalising"
            busy={finalising.pending}
            error={finalising.error}
            onConfirm={finalise}
            onCancel={() => setConfirming(false)}
          />
          <Emp201PaymentDialog
            open={paying}
            ret={ret}
            onClose={() => setPaying(false)}
            onPaid={(updated) => {
              setPaying(false);
              show(updated);
              toast({ title: 'Payment recorded', description: `Payment against ${monthName(period)} recorded.` });
            }}
          />
        </>
      ) : loaded.loading ? (
        <p className="text-sm text-muted-foreground">Loading…</p>
      ) : null}
    </div>
  );
}
