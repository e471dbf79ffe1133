// The bank account a banking view works on; the first one is chosen when none is yet.
import { useEffect } from 'react';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { useResource } from '@/core/lib/useResource';
import { Field } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { loadBankAccounts, type BankAccountChoice } from './api';

export function BankAccountPicker({
  value,
  onChange,
}: {
  value: BankAccountChoice | null;
  onChange: (account: BankAccountChoice | null) => void;
}) {
  const { portfolioId } = usePortfolioScope();
  const accounts = useResource(portfolioId === undefined ? null : () => loadBankAccounts(portfolioId), [portfolioId], {
    errorMessage: 'Failed to load the bank accounts',
  });
  const list = accounts.data ?? [];
  useEffect(() => {
    if (accounts.data === undefined) return;
    const still = value && accounts.data.find((a) => a.id === value.id);
    if (!still) onChange(accounts.data[0] ?? null);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [accounts.data]);
  return (
    <div className="max-w-sm">
      <Field label="Bank account" htmlFor="bank-account-picker">
        <Select
          id="bank-account-picker"
          value={value ? String(value.id) : ''}
          disabled={list.length === 0}
          onChange={(e) => onChange(list.find((a) => String(a.id) === e.target.value) ?? null)}
        >
          {list.length === 0 ? <option value="">No bank accounts yet</option> : null}
          {list.map((a) => (
            <option key={a.id} value={String(a.id)}>
              {a.name} ({a.ledger_account_name})
            </option>
          ))}
        </Select>
      </Field>
      <ErrorBanner message={accounts.error} />
    </div>
  );
}
