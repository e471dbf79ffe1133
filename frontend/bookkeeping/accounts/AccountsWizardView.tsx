import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import { useAuth } from '@/core/auth/AuthState';
import { Button, Card, CardContent, CardHeader, CardTitle, Field, Input } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { ACCOUNT_TYPES, capitaliseName, nextAccountCode, sameName, type AccountType } from './accountRules';
import { genericRows, type GenericRow } from './genericAccounts';
import { createRow, GenericRowList } from './GenericRowList';
import { useAccounts } from './useAccounts';

export default function AccountsWizardView() {
  const navigate = useNavigate();
  const { currentPortfolio } = useAuth();
  const list = useAccounts();
  const [rows, setRows] = useState<GenericRow[]>([]);
  const [sending, setSending] = useState(false);
  const [name, setName] = useState('');
  const [type, setType] = useState<AccountType>('asset');
  const [description, setDescription] = useState('');

  useEffect(() => {
    if (list.data) setRows(genericRows(list.data));
  }, [list.data]);

  const existing = list.data ?? [];
  // Codes already held by the portfolio count as well as the rows, so a proposal never collides.
  const taken = [...existing, ...rows.map((row) => ({ account_code: row.code }))];
  const nextCode = nextAccountCode(type, taken);
  const nameTaken = name.trim() !== '' && rows.some((row) => sameName(row.name, capitaliseName(name)));
  const selectable = rows.filter((row) => !row.duplicate);
  const created = rows.filter((row) => row.status === 'success').length;
  const duplicates = rows.length - selectable.length;
  const allCreated = selectable.length > 0 && created === selectable.length;

  const update = (key: string, change: Partial<GenericRow>) =>
    setRows((all) => all.map((r) => (r.key === key ? { ...r, ...change } : r)));

  const send = async (targets: GenericRow[]) => {
    if (!currentPortfolio) return;
    setSending(true);
    for (const row of targets) {
      update(row.key, { status: 'creating' });
      update(row.key, await createRow(currentPortfolio.id, row));
    }
    setSending(false);
  };

  const addRow = () => {
    const clean = capitaliseName(name);
    const duplicate = rows.some((row) => sameName(row.name, clean)) || existing.some((a) => sameName(a.account_name, clean));
    setRows((all) => [
      ...all,
      {
        key: `custom-${Date.now()}`,
        name: clean,
        type,
        description: description.trim() || 'Custom account',
        code: nextCode,
        duplicate,
        selected: !duplicate,
        status: 'idle',
        custom: true,
      },
    ]);
    setName('');
    setDescription('');
  };

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">Generic Accounts Wizard</h1>
          <p className="text-sm text-muted-foreground">Select the baseline accounts your business needs.</p>
        </div>
        <div className="flex gap-2">
          <Button variant="outline" onClick={() => navigate('/bookkeeping/accounts')}>
            Back
          </Button>
          {created > 0 ? <Button onClick={() => navigate('/bookkeeping/accounts')}>Go to Accounts</Button> : null}
        </div>
      </div>
      <ErrorBanner message={list.error} />

      <Card>
        <CardHeader>
          <CardTitle>Add Additional Account</CardTitle>
          <p className="text-sm">
            Next Code: <span className="font-mono">{nextCode}</span>
          </p>
        </CardHeader>
        <CardContent className="grid gap-4 md:grid-cols-3">
          <Field label="Name" htmlFor="wizard-name">
            <Input id="wizard-name" value={name} placeholder="e.g. Bank Charges" onChange={(e) => setName(e.target.value)} />
          </Field>
          <Field label="Type" htmlFor="wizard-type">
            <Select id="wizard-type" value={type} onChange={(e) => setType(e.target.value as AccountType)}>
              {ACCOUNT_TYPES.map((t) => (
                <option key={t.key} value={t.key}>
                  {t.label}
                </option>
              ))}
            </Select>
          </Field>
          <Field label="Description" htmlFor="wizard-description">
            <Input
              id="wizard-description"
              value={description}
              placeholder="Optional description"
              onChange={(e) => setDescription(e.target.value)}
            />
          </Field>
          <p className="text-sm text-muted-foreground md:col-span-2">
            {nameTaken ? 'Name already exists—will be marked duplicate.' : 'Codes are auto-assigned when created.'}
          </p>
          <div className="flex justify-end">
            <Button onClick={addRow} disabled={name.trim() === '' || sending}>
              Add Account
            </Button>
          </div>
        </CardContent>
      </Card>

      <Card>
        <CardHeader className="flex-row flex-wrap items-center justify-between gap-2 space-y-0">
          <div>
            <CardTitle>Baseline Chart ({created} created)</CardTitle>
            <p className="text-sm text-muted-foreground">
              {selectable.length - created} remaining selectable · {duplicates} duplicates skipped
            </p>
          </div>
          <div className="flex gap-2">
            <Button
              size="sm"
              variant="outline"
              disabled={sending || selectable.every((r) => r.selected)}
              onClick={() => setRows((all) => all.map((r) => (r.duplicate ? r : { ...r, selected: true })))}
            >
              Select All
            </Button>
            <Button
              size="sm"
              variant="outline"
              disabled={sending}
              onClick={() => setRows((all) => all.map((r) => ({ ...r, selected: false })))}
            >
              Clear
            </Button>
          </div>
        </CardHeader>
        <CardContent className="space-y-4">
          {list.loading && !list.data ? <p className="text-sm text-muted-foreground">Loading accounts...</p> : null}
          <GenericRowList
            rows={rows}
            disabled={sending}
            onToggle={(key, selected) => update(key, { selected })}
            actions={(row) => (
              <div className="flex gap-2">
                {row.status === 'error' ? (
                  <Button size="sm" variant="outline" disabled={sending} onClick={() => void send([row])}>
                    Retry
                  </Button>
                ) : null}
                {row.custom && row.status !== 'success' ? (
                  <Button
                    size="sm"
                    variant="ghost"
                    disabled={sending}
                    onClick={() => setRows((all) => all.filter((r) => r.key !== row.key))}
                  >
                    Remove
                  </Button>
                ) : null}
              </div>
            )}
          />
          <div className="flex flex-wrap items-center justify-between gap-2">
            <p className="text-sm">
              {sending
                ? 'Creating selected accounts...'
                : created > 0
                  ? `Created ${created} / ${selectable.length}`
                  : 'Select accounts to create.'}
            </p>
            <Button
              disabled={sending || allCreated || !currentPortfolio}
              onClick={() => void send(rows.filter((r) => r.selected && !r.duplicate && r.status !== 'success'))}
            >
              {allCreated ? 'All Created' : 'Create Selected'}
            </Button>
          </div>
        </CardContent>
      </Card>
    </div>
  );
}
