// Creating or editing one bank rule: its conditions and its action.
import { useState } from 'react';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { Button, DecimalInput, Field, FormDialog, Input } from '@/core/ui';
import { Select } from '@/core/ui/Select';
import type { LedgerAccount } from '../accounts/accountRules';
import { bankRulesApi, type BankRule, type BankRuleBody, type ClientChoice } from './api';
import { EMPTY_RULE_FORM, formFromRule, ruleBody, type RuleForm, type SplitRow } from './ruleForm';

export function BankRuleDialog({
  rule,
  accounts,
  clients,
  onClose,
  onSaved,
}: {
  rule: BankRule | null;
  accounts: LedgerAccount[];
  clients: ClientChoice[];
  onClose: () => void;
  onSaved: () => void;
}) {
  const { requireId, portfolioId } = usePortfolioScope();
  const [form, setForm] = useState<RuleForm>(() => (rule ? formFromRule(rule) : EMPTY_RULE_FORM));
  const [problem, setProblem] = useState<string | null>(null);
  const saving = useMutation(
    (body: BankRuleBody) => (rule ? bankRulesApi.update(requireId(), rule.id, body) : bankRulesApi.create(requireId(), body)),
    [portfolioId],
    { errorMessage: 'Failed to save the rule' },
  );
  const set = <K extends keyof RuleForm>(key: K, value: RuleForm[K]) => setForm((f) => ({ ...f, [key]: value }));
  const setSplit = (index: number, change: Partial<SplitRow>) =>
    setForm((f) => ({ ...f, splits: f.splits.map((s, i) => (i === index ? { ...s, ...change } : s)) }));
  const usable = accounts.filter((a) => a.is_active !== false);
  const accountOptions = (
    <>
      <option value="">Choose an account</option>
      {usable.map((a) => (
        <option key={a.id} value={String(a.id)}>
          {a.account_code} {a.account_name}
        </option>
      ))}
    </>
  );

  const submit = async () => {
    const built = ruleBody(form, rule?.version);
    if ('error' in built) {
      setProblem(built.error);
      return;
    }
    setProblem(null);
    const result = await saving.run(built.body);
    if (result.ok) onSaved();
  };

  return (
    <FormDialog
      open
      title={rule ? 'Edit bank rule' : 'New bank rule'}
      description="Every condition you fill in must hold for the rule to fit a line."
      busy={saving.pending}
      error={problem ?? saving.error}
      submitLabel={saving.pending ? 'Saving…' : 'Save rule'}
      onClose={onClose}
      onSubmit={submit}
    >
      <Field label="Name" htmlFor="rule-name">
        <Input id="rule-name" value={form.name} onChange={(e) => set('name', e.target.value)} />
      </Field>
      <label className="flex items-center gap-2 text-sm">
        <input type="checkbox" checked={form.isActive} onChange={(e) => set('isActive', e.target.checked)} /> Active
      </label>
      <fieldset className="space-y-3 rounded-md border border-border p-3">
        <legend className="px-1 text-sm font-medium">When</legend>
        <div className="grid grid-cols-3 gap-2">
          <Field label="Description" htmlFor="rule-desc-match">
            <Select
              id="rule-desc-match"
              value={form.descriptionMatch}
              onChange={(e) => set('descriptionMatch', e.target.value as RuleForm['descriptionMatch'])}
            >
              <option value="">Any</option>
              <option value="contains">Contains</option>
              <option value="starts_with">Starts with</option>
            </Select>
          </Field>
          <Field label="Description text" htmlFor="rule-desc-text" className="col-span-2">
            <Input
              id="rule-desc-text"
              value={form.descriptionText}
              disabled={!form.descriptionMatch}
              onChange={(e) => set('descriptionText', e.target.value)}
            />
          </Field>
        </div>
        <Field label="Reference contains" htmlFor="rule-reference">
          <Input id="rule-reference" value={form.referenceText} onChange={(e) => set('referenceText', e.target.value)} />
        </Field>
        <div className="grid grid-cols-3 gap-2">
          <Field label="Direction" htmlFor="rule-direction">
            <Select
              id="rule-direction"
              value={form.direction}
              onChange={(e) => set('direction', e.target.value as RuleForm['direction'])}
            >
              <option value="any">In or out</option>
              <option value="in">Money in</option>
              <option value="out">Money out</option>
            </Select>
          </Field>
          <Field label="Lowest amount" htmlFor="rule-min">
            <DecimalInput id="rule-min" value={form.minAmount} onChange={(t) => set('minAmount', t)} />
          </Field>
          <Field label="Highest amount" htmlFor="rule-max">
            <DecimalInput id="rule-max" value={form.maxAmount} onChange={(t) => set('maxAmount', t)} />
          </Field>
        </div>
      </fieldset>
      <fieldset className="space-y-3 rounded-md border border-border p-3">
        <legend className="px-1 text-sm font-medium">Then</legend>
        <Field label="Action" htmlFor="rule-action">
          <Select id="rule-action" value={form.action} onChange={(e) => set('action', e.target.value as RuleForm['action'])}>
            <option value="allocate">Allocate to an account</option>
            <option value="split">Split across accounts</option>
            <option value="client">Match to a client's invoices</option>
          </Select>
        </Field>
        {form.action === 'allocate' ? (
          <div className="grid grid-cols-3 gap-2">
            <Field label="Account" htmlFor="rule-account" className="col-span-2">
              <Select id="rule-account" value={form.accountId} onChange={(e) => set('accountId', e.target.value)}>
                {accountOptions}
              </Select>
            </Field>
            <Field label="VAT code" htmlFor="rule-vat">
              <Input id="rule-vat" value={form.vatCode} onChange={(e) => set('vatCode', e.target.value)} />
            </Field>
          </div>
        ) : null}
        {form.action === 'split' ? (
          <div className="space-y-2">
            <Field label="Split by" htmlFor="rule-split-mode">
              <Select
                id="rule-split-mode"
                value={form.splitMode}
                onChange={(e) => set('splitMode', e.target.value as RuleForm['splitMode'])}
              >
                <option value="percent">Percentages</option>
                <option value="amount">Fixed amounts</option>
              </Select>
            </Field>
            <p className="text-xs text-muted-foreground">
              The last split takes what is left, so the line always adds up to the cent.
            </p>
            {form.splits.map((s, i) => (
              <div key={i} className="grid grid-cols-[2fr_1fr_1fr_auto] items-end gap-2">
                <Field label={`Split ${i + 1} account`} htmlFor={`split-account-${i}`}>
                  <Select
                    id={`split-account-${i}`}
                    value={s.accountId}
                    onChange={(e) => setSplit(i, { accountId: e.target.value })}
                  >
                    {accountOptions}
                  </Select>
                </Field>
                <Field label={form.splitMode === 'percent' ? '%' : 'Amount'} htmlFor={`split-value-${i}`}>
                  <DecimalInput id={`split-value-${i}`} value={s.value} onChange={(t) => setSplit(i, { value: t })} />
                </Field>
                <Field label="VAT code" htmlFor={`split-vat-${i}`}>
                  <Input id={`split-vat-${i}`} value={s.vatCode} onChange={(e) => setSplit(i, { vatCode: e.target.value })} />
                </Field>
                <Button
                  variant="outline"
                  size="sm"
                  aria-label={`Remove split ${i + 1}`}
                  disabled={form.splits.length <= 2}
                  onClick={() =>
                    set(
                      'splits',
                      form.splits.filter((_, j) => j !== i),
                    )
                  }
                >
                  Remove
                </Button>
              </div>
            ))}
            <Button
              variant="outline"
              size="sm"
              onClick={() => set('splits', [...form.splits, { accountId: '', value: '', vatCode: '' }])}
            >
              Add split
            </Button>
          </div>
        ) : null}
        {form.action === 'client' ? (
          <Field label="Client" htmlFor="rule-client">
            <Select id="rule-client" value={form.clientId} onChange={(e) => set('clientId', e.target.value)}>
              <option value="">Choose a client</option>
              {clients.map((c) => (
                <option key={c.id} value={String(c.id)}>
                  {c.name}
                </option>
              ))}
            </Select>
          </Field>
        ) : null}
      </fieldset>
    </FormDialog>
  );
}
