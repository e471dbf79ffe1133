// Adds or edits a bank account: its details and the ledger account its lines post against
// (a new one made with it, or one of the chart's asset accounts).
import { useEffect, useState } from 'react';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { Field, FormDialog, Input } from '@/core/ui';
import { Select } from '@/core/ui/Select';
import { useAccounts } from '../accounts/useAccounts';
import { BANK_KINDS, bankApi, type BankAccount, type BankAccountBody, type BankKind } from './bankApi';

interface Form {
  name: string;
  kind: BankKind;
  bank_name: string;
  account_number: string;
  branch_code: string;
  ledger: string; // '' makes a new ledger account
}

const EMPTY: Form = { name: '', kind: 'current', bank_name: '', account_number: '', branch_code: '', ledger: '' };

export function BankAccountDialog({
  open,
  editing,
  onClose,
  onSaved,
}: {
  open: boolean;
  editing: BankAccount | null;
  onClose: () => void;
  onSaved: (account: BankAccount) => void;
}) {
  const { requireId } = usePortfolioScope();
  const accounts = useAccounts();
  const [form, setForm] = useState<Form>(EMPTY);
  const [problem, setProblem] = useState<string | null>(null);
  const saving = useMutation((body: BankAccountBody) =>
    editing ? bankApi.update(requireId(), editing.id, body) : bankApi.create(requireId(), body),
  );

  useEffect(() => {
    if (!open) return;
    saving.reset();
    setProblem(null);
    setForm(
      editing
        ? {
            name: editing.name,
            kind: editing.kind,
            bank_name: editing.bank_name,
            account_number: editing.account_number,
            branch_code: editing.branch_code,
            ledger: String(editing.ledger_account_id),
          }
        : EMPTY,
    );
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open, editing]);

  const choices = (accounts.data ?? []).filter(
    (a) => a.account_type === 'asset' || (form.kind === 'credit_card' && a.account_type === 'liability'),
  );
  const set = (key: keyof Form) => (value: string) => setForm((f) => ({ ...f, [key]: value }));

  const submit = async () => {
    if (!form.name.trim()) {
      setProblem('Give the bank account a name.');
      return;
    }
    setProblem(null);
    const body: BankAccountBody = {
      name: form.name.trim(),
      kind: form.kind,
      bank_name: form.bank_name.trim(),
      account_number: form.account_number.trim(),
      branch_code: form.branch_code.trim(),
      ...(form.ledger ? { ledger_account_id: Number(form.ledger) } : {}),
      ...(editing ? { version: editing.version } : {}),
    };
    const result = await saving.run(body);
    if (result.ok) onSaved(result.value);
  };

  return (
    <FormDialog
      open={open}
      title={editing ? 'Edit bank account' : 'Add bank account'}
      busy={saving.pending}
      error={problem ?? saving.error}
      submitLabel={saving.pending ? 'Saving…' : 'Save'}
      onClose={onClose}
      onSubmit={submit}
    >
      <Field label="Name" htmlFor="bank-name">
        <Input id="bank-name" value={form.name} onChange={(e) => set('name')(e.target.value)} maxLength={255} />
      </Field>
      <Field label="Kind" htmlFor="bank-kind">
        <Select id="bank-kind" value={form.kind} onChange={(e) => set('kind')(e.target.value)}>
          {BANK_KINDS.map((k) => (
            <option key={k.value} value={k.value}>
              {k.label}
            </option>
          ))}
        </Select>
      </Field>
      <div className="grid gap-4 sm:grid-cols-2">
        <Field label="Bank" htmlFor="bank-bank">
          <Input id="bank-bank" value={form.bank_name} onChange={(e) => set('bank_name')(e.target.value)} maxLength={64} />
        </Field>
        <Field label="Branch code" htmlFor="bank-branch">
          <Input id="bank-branch" value={form.branch_code} onChange={(e) => set('branch_code')(e.target.value)} maxLength={16} />
        </Field>
      </div>
      <Field label="Account number" htmlFor="bank-number">
        <Input
          id="bank-number"
          value={form.account_number}
          onChange={(e) => set('account_number')(e.target.value)}
          maxLength={32}
        />
      </Field>
      <Field label="Ledger account" htmlFor="bank-ledger">
        <Select id="bank-ledger" value={form.ledger} onChange={(e) => set('ledger')(e.target.value)}>
          {editing ? null : <option value="">Create a new ledger account</option>}
          {choices.map((a) => (
            <option key={a.id} value={String(a.id)}>
              {a.account_code} {a.account_name}
            </option>
          ))}
        </Select>
      </Field>
    </FormDialog>
  );
}
