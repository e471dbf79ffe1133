// The bank rule editor's form: what it shows, what it sends, and how a rule reads in the list.
import { decimalText } from '@/core/lib/money';
import type { BankRule, BankRuleBody } from './api';

export interface SplitRow {
  accountId: string;
  value: string;
  vatCode: string;
}

export interface RuleForm {
  name: string;
  isActive: boolean;
  descriptionMatch: '' | 'contains' | 'starts_with';
  descriptionText: string;
  referenceText: string;
  minAmount: string;
  maxAmount: string;
  direction: 'any' | 'in' | 'out';
  action: 'allocate' | 'split' | 'client';
  accountId: string;
  vatCode: string;
  splitMode: 'amount' | 'percent';
  splits: SplitRow[];
  clientId: string;
}

export const EMPTY_RULE_FORM: RuleForm = {
  name: '',
  isActive: true,
  descriptionMatch: 'contains',
  descriptionText: '',
  referenceText: '',
  minAmount: '',
  maxAmount: '',
  direction: 'any',
  action: 'allocate',
  accountId: '',
  vatCode: '',
  splitMode: 'percent',
  splits: [
    { accountId: '', value: '', vatCode: '' },
    { accountId: '', value: '', vatCode: '' },
  ],
  clientId: '',
};

export function formFromRule(rule: BankRule): RuleForm {
  const percent = rule.split_mode !== 'amount';
  return {
    name: rule.name,
    isActive: rule.is_active,
    descriptionMatch: rule.description_match,
    descriptionText: rule.description_text,
    referenceText: rule.reference_text,
    minAmount: rule.min_amount ?? '',
    maxAmount: rule.max_amount ?? '',
    direction: rule.direction,
    action: rule.action,
    accountId: rule.account_id === null ? '' : String(rule.account_id),
    vatCode: rule.vat_code,
    splitMode: percent ? 'percent' : 'amount',
    splits: rule.splits.length
      ? rule.splits.map((s) => ({ accountId: String(s.account_id), value: percent ? s.percent : s.amount, vatCode: s.vat_code }))
      : EMPTY_RULE_FORM.splits,
    clientId: rule.client_id === null ? '' : String(rule.client_id),
  };
}

/** The body to send, or the first thing the user must fix. */
export function ruleBody(form: RuleForm, version?: number): { body: BankRuleBody } | { error: string } {
  if (!form.name.trim()) return { error: 'Give the rule a name.' };
  const min = form.minAmount.trim() ? decimalText(form.minAmount) : '';
  const max = form.maxAmount.trim() ? decimalText(form.maxAmount) : '';
  if (min === null || max === null) return { error: 'Amounts are numbers with at most two decimals.' };
  const hasCondition =
    (form.descriptionMatch !== '' && form.descriptionText.trim() !== '') ||
    form.referenceText.trim() !== '' ||
    min !== '' ||
    max !== '' ||
    form.direction !== 'any';
  if (!hasCondition) return { error: 'Give the rule at least one condition.' };
  const splits: BankRuleBody['splits'] = [];
  if (form.action === 'allocate' && !form.accountId) return { error: 'Choose the account.' };
  if (form.action === 'client' && !form.clientId) return { error: 'Choose the client.' };
  if (form.action === 'split') {
    for (const [i, row] of form.splits.entries()) {
      if (!row.accountId) return { error: `Choose the account of split ${i + 1}.` };
      const last = i === form.splits.length - 1;
      const value = row.value.trim() ? decimalText(row.value) : '';
      if (value === null) return { error: `The value of split ${i + 1} is not a number.` };
      if (form.splitMode === 'amount' && !last && !value) return { error: `Give the amount of split ${i + 1}.` };
      if (form.splitMode === 'percent' && !value) return { error: `Give the share of split ${i + 1}.` };
      splits.push({
        account_id: Number(row.accountId),
        vat_code: row.vatCode.trim(),
        ...(form.splitMode === 'percent' ? { percent: value } : { amount: value || '0' }),
      });
    }
  }
  return {
    body: {
      name: form.name.trim(),
      is_active: form.isActive,
      description_match: form.descriptionText.trim() ? form.descriptionMatch : '',
      description_text: form.descriptionMatch ? form.descriptionText.trim() : '',
      reference_text: form.referenceText.trim(),
      min_amount: min || null,
      max_amount: max || null,
      direction: form.direction,
      action: form.action,
      account_id: form.action === 'allocate' ? Number(form.accountId) : null,
      vat_code: form.action === 'allocate' ? form.vatCode.trim() : '',
      split_mode: form.splitMode,
      splits,
      client_id: form.action === 'client' ? Number(form.clientId) : null,
      ...(version === undefined ? {} : { version }),
    },
  };
}

/** "Description contains “fee” · money out · 0.00 to 100.00". */
export function conditionSummary(rule: BankRule): string {
  const parts: string[] = [];
  if (rule.description_match && rule.description_text)
    parts.push(`Description ${rule.description_match === 'contains' ? 'contains' : 'starts with'} “${rule.description_text}”`);
  if (rule.reference_text) parts.push(`Reference contains “${rule.reference_text}”`);
  if (rule.direction !== 'any') parts.push(rule.direction === 'in' ? 'Money in' : 'Money out');
  if (rule.min_amount !== null && rule.max_amount !== null) parts.push(`${rule.min_amount} to ${rule.max_amount}`);
  else if (rule.min_amount !== null) parts.push(`At least ${rule.min_amount}`);
  else if (rule.max_amount !== null) parts.push(`At most ${rule.max_amount}`);
  return parts.join(' · ');
}
