// Paying the staff of a processed run: the EFT payments the bank file holds, the employees paid
// in cash listed apart, and the run's net pay.
import { useState } from 'react';
import { errorMessage } from '@/core/api';
import { saveFile } from '@/core/lib/files';
import { formatMoney } from '@/core/lib/money';
import { useResource } from '@/core/lib/useResource';
import { Button, Dialog } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { payrollReturnsApi, refusalProblems, type RunBankPayments } from './api';

type Payment = RunBankPayments['eft'][number];

function PaymentList({ label, rows, account }: { label: string; rows: Payment[]; account: boolean }) {
  return (
    <table className="w-full text-sm" aria-label={label}>
      <thead>
        <tr className="border-b text-left">
          <th className="py-1 font-medium">Employee</th>
          {account ? <th className="py-1 font-medium">Account</th> : null}
          <th className="py-1 text-right font-medium">Net pay</th>
        </tr>
      </thead>
      <tbody>
        {rows.map((p) => (
          <tr key={p.employee_id} className="border-b last:border-0">
            <td className="py-1">{p.name}</td>
            {account ? (
              <td className="py-1">
                {p.complete ? `${p.bank_name} ${p.branch_code} ${p.account_number}` : 'Bank details missing'}
              </td>
            ) : null}
            <td className="py-1 text-right">{formatMoney(p.amount, 'ZAR')}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export function BankPaymentsDialog({
  portfolioId,
  run,
  onClose,
}: {
  portfolioId: number | string;
  run: { id: number; label: string } | null;
  onClose: () => void;
}) {
  const loaded = useResource(
    run === null ? null : () => payrollReturnsApi.bankPayments(portfolioId, run.id),
    [portfolioId, run?.id],
    {
      errorMessage: 'Failed to load the run’s payments',
    },
  );
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [problems, setProblems] = useState<string[]>([]);
  const data = loaded.data;

  const download = async () => {
    if (!run) return;
    setBusy(true);
    setError(null);
    setProblems([]);
    try {
      const file = await payrollReturnsApi.bankFile(portfolioId, run.id);
      saveFile(file.name, file.blob);
    } catch (failure) {
      setError(errorMessage(failure, 'Failed to make the bank file'));
      setProblems(refusalProblems(failure));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog
      open={run !== null}
      onOpenChange={(open) => (!open && !busy ? onClose() : undefined)}
      title={`Pay staff${run ? ` - run #${run.label}` : ''}`}
      description="The bank file holds one payment per employee paid by EFT; import it into your bank's bulk payments."
    >
      <div className="space-y-4">
        <ErrorBanner message={loaded.error} />
        {error ? (
          <div
            role="alert"
            className="rounded-md border border-destructive/40 bg-destructive/10 px-3 py-2 text-sm text-destructive"
          >
            <p>{error}</p>
            {problems.length > 0 ? (
              <ul className="list-disc pl-5">
                {problems.map((p) => (
                  <li key={p}>{p}</li>
                ))}
              </ul>
            ) : null}
          </div>
        ) : null}
        {data ? (
          <>
            <section className="space-y-1">
              <h3 className="text-sm font-medium">Paid by EFT ({formatMoney(data.eft_total, 'ZAR')})</h3>
              {data.eft.length > 0 ? (
                <PaymentList label="Paid by EFT" rows={data.eft} account />
              ) : (
                <p className="text-sm">None</p>
              )}
            </section>
            <section className="space-y-1">
              <h3 className="text-sm font-medium">Paid in cash ({formatMoney(data.cash_total, 'ZAR')})</h3>
              {data.cash.length > 0 ? (
                <PaymentList label="Paid in cash" rows={data.cash} account={false} />
              ) : (
                <p className="text-sm">None</p>
              )}
            </section>
            <p className="text-sm">
              Net pay of the run: <strong>{formatMoney(data.total_net, 'ZAR')}</strong> · references “{data.own_reference}” and “
              {data.recipient_reference}”
            </p>
          </>
        ) : loaded.loading ? (
          <p>Loading…</p>
        ) : null}
        <div className="flex justify-end gap-2">
          <Button onClick={download} disabled={busy || !data || data.eft.length === 0}>
            {busy ? 'Preparing…' : 'Download bank file'}
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
