// Adding and editing one ledger account. The code is proposed from the type and never typed.
import { useEffect, useState } from 'react';
import { requireSuccess } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { useMutation } from '@/core/lib/useMutation';
import { Button, Dialog, Field, Input, Textarea } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { ACCOUNT_TYPES, nextAccountCode, type LedgerAccount } from './accountRules';
import { ledgerApi, readAccounts, type AccountBody } from '../api';

interface Form {
  code: string;
  name: string;
  type: string;
  description: string;
  active: boolean;
}

const EMPTY: Form = { code: '', name: '', type: '', description: '', active: true };

function formCheck(form: Form): string | null {
  if (form.name.trim() === '') return 'Account name is required';
  if (!form.type) return 'Account type is required';
  return null;
}

function AccountForm({
  mode,
  form,
  setForm,
  onType,
  error,
  pending,
  onCancel,
  onSubmit,
}: {
  mode: 'create' | 'edit';
  form: Form;
  setForm: (form: Form) => void;
  onType: (type: string) => void;
  error: string | null;
  pending: boolean;
  onCancel: () => void;
  onSubmit: () => void;
}) {
  const codeHint = form.type ? 'Generating...' : 'Select type first';
  return (
    <form
      noValidate
      className="space-y-4"
      onSubmit={(event) => {
        event.preventDefault();
        onSubmit();
      }}
    >
      <Field label={`Account Code (${mode === 'create' ? 'Auto' : 'Locked'})`} htmlFor="account-code">
        <Input id="account-code" readOnly value={form.code} placeholder={codeHint} />
        {mode === 'create' ? <p className="text-xs text-muted-foreground">Automatically assigned when you pick a type.</p> : null}
      </Field>
      <Field label="Account Name" htmlFor="account-name">
        <Input
          id="account-name"
          value={form.name}
          placeholder="e.g., Bank Account - Current"
          onChange={(event) => setForm({ ...form, name: event.target.value })}
        />
      </Field>
      <Field label="Account Type" htmlFor="account-type">
        <Select id="account-type" value={form.type} onChange={(event) => onType(event.target.value)}>
          <option value="" disabled>
            Select account type
          </option>
          {ACCOUNT_TYPES.map((type) => (
            <option key={type.key} value={type.key}>
              {type.label}
            </option>
          ))}
        </Select>
      </Field>
      <Field label="Description" htmlFor="account-description">
        <Textarea
          id="account-description"
          value={form.description}
          placeholder="Brief description of the account..."
          onChange={(event) => setForm({ ...form, description: event.target.value })}
        />
      </Field>
      <label className="flex items-center gap-2 text-sm">
        <input
          type="checkbox"
          role="switch"
          checked={form.active}
          onChange={(event) => setForm({ ...form, active: event.target.checked })}
        />
        <span>
          Active Account <span className="text-muted-foreground">Account can be used for transactions</span>
        </span>
      </label>
      <ErrorBanner message={error} />
      <div className="flex justify-end gap-2">
        <Button variant="outline" onClick={onCancel} disabled={pending}>
          Cancel
        </Button>
        <Button type="submit" disabled={pending}>
          {mode === 'create' ? (pending ? 'Creating...' : 'Create Account') : pending ? 'Saving...' : 'Save Changes'}
        </Button>
      </div>
    </form>
  );
}

const bodyOf = (form: Form): AccountBody => ({
  account_code: form.code,
  account_name: form.name.trim(),
  account_type: form.type,
  parent_account_id: null,
  description: form.description,
  is_active: form.active,
});

export function AccountCreateDialog({
  open,
  onOpenChange,
  onCreated,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onCreated: () => void;
}) {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [form, setForm] = useState<Form>(EMPTY);
  const [existing, setExisting] = useState<LedgerAccount[]>([]);
  const [error, setError] = useState<string | null>(null);
  const saving = useMutation(
    async (body: AccountBody) => requireSuccess(await ledgerApi.createAccount(portfolioId!, body), 'Failed to create account'),
    [portfolioId],
    { errorMessage: 'Failed to create account' },
  );

  useEffect(() => {
    if (!open || portfolioId === undefined) return;
    let live = true;
    ledgerApi.accounts(portfolioId).then(
      (reply) => live && setExisting(readAccounts(reply)),
      () => live && setExisting([]),
    );
    return () => {
      live = false;
    };
  }, [open, portfolioId]);

  const close = () => {
    setForm(EMPTY);
    setError(null);
    saving.reset();
    onOpenChange(false);
  };
  const submit = async () => {
    const problem = formCheck(form);
    setError(problem);
    if (problem) return;
    const result = await saving.run(bodyOf(form));
    if (!result.ok) return;
    onCreated();
    close();
  };

  return (
    <Dialog
      open={open}
      onOpenChange={(next) => (!next && !saving.pending ? close() : undefined)}
      title="Add New Account"
      description="Create a new account for your portfolio"
    >
      <AccountForm
        mode="create"
        form={form}
        setForm={setForm}
        onType={(type) => setForm({ ...form, type, code: nextAccountCode(type, existing) })}
        error={error ?? saving.error}
        pending={saving.pending}
        onCancel={close}
        onSubmit={() => void submit()}
      />
    </Dialog>
  );
}

export function AccountEditDialog({
  account,
  onClose,
  onSaved,
}: {
  account: LedgerAccount | null;
  onClose: () => void;
  onSaved: () => void;
}) {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [form, setForm] = useState<Form>(EMPTY);
  const [error, setError] = useState<string | null>(null);
  const saving = useMutation(
    async (body: AccountBody) =>
      requireSuccess(
        await ledgerApi.updateAccount(portfolioId!, account!.id, { ...body, version: account!.version }),
        'Failed to update account',
      ),
    [portfolioId],
    { errorMessage: 'Failed to update account' },
  );

  useEffect(() => {
    if (!account) return;
    setError(null);
    saving.reset();
    setForm({
      code: account.account_code ?? '',
      name: account.account_name ?? '',
      type: account.account_type ?? '',
      description: account.description ?? '',
      active: account.is_active !== false,
    });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [account]);

  const submit = async () => {
    const problem = formCheck(form);
    setError(problem);
    if (problem) return;
    const result = await saving.run(bodyOf(form));
    if (!result.ok) return;
    onSaved();
    onClose();
  };

  return (
    <Dialog
      open={account !== null}
      onOpenChange={(next) => (!next && !saving.pending ? onClose() : undefined)}
      title="Edit Account"
      description="Update account details"
    >
      <AccountForm
        mode="edit"
        form={form}
        setForm={setForm}
        onType={(type) => setForm({ ...form, type })}
        error={error ?? saving.error}
        pending={saving.pending}
        onCancel={onClose}
        onSubmit={() => void submit()}
      />
    </Dialog>
  );
}
