// Records that a processed run's net pay left a bank account on a date; the books clear the
// net salaries payable against that bank.
import { useEffect, useState } from 'react';
import { errorMessage } from '@/core/api';
import { todayLocal } from '@/core/lib/dates';
import { useResource } from '@/core/lib/useResource';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { Input, Label } from '@/core/ui';
import { FormDialog } from '@/core/ui/FormDialog';
import { Select } from '@/core/ui/Select';
import { payrollRunsApi } from './api';
import { runLabel, type PayrollRun } from './runRules';

export function RunPaymentDialog({ run, onClose, onPaid }: { run: PayrollRun | null; onClose: () => void; onPaid: () => void }) {
  const { portfolioId, requireId } = usePortfolioScope();
  const banks = useResource(portfolioId === undefined || !run ? null : () => payrollRunsApi.bankAccounts(portfolioId), [
    portfolioId,
    run?.id,
  ]);
  const [date, setDate] = useState(todayLocal());
  const [bank, setBank] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (!run) return;
    setDate(run.payment_date || todayLocal());
    setError(null);
  }, [run]);
  useEffect(() => {
    const first = banks.data?.find((a) => a.account_name === 'Bank Account') ?? banks.data?.[0];
    if (first && !bank) setBank(String(first.id));
  }, [banks.data, bank]);

  const submit = async () => {
    if (!run) return;
    setBusy(true);
    setError(null);
    try {
      await payrollRunsApi.recordPayment(requireId(), run.id, { payment_date: date, bank_account_id: Number(bank) });
      onPaid();
    } catch (e) {
      setError(errorMessage(e, 'The payment could not be recorded.'));
    } finally {
      setBusy(false);
    }
  };

  return (
    <FormDialog
      open={run !== null}
      title="Record payment"
      description={run ? `The net pay of run #${runLabel(run)} left the bank.` : undefined}
      busy={busy}
      error={error ?? banks.error}
      submitLabel={busy ? 'Recording…' : 'Record payment'}
      submitDisabled={!bank || !date}
      onClose={onClose}
      onSubmit={submit}
    >
      <div className="space-y-1">
        <Label htmlFor="run-payment-date">Payment date</Label>
        <Input id="run-payment-date" type="date" value={date} onChange={(e) => setDate(e.target.value)} />
      </div>
      <div className="space-y-1">
        <Label htmlFor="run-payment-bank">Paid from</Label>
        <Select id="run-payment-bank" value={bank} onChange={(e) => setBank(e.target.value)}>
          {(banks.data ?? []).map((a) => (
            <option key={a.id} value={a.id}>
              {a.account_code} {a.account_name}
            </option>
          ))}
        </Select>
      </div>
    </FormDialog>
  );
}
