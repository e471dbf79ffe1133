// What the credit note dialog sends, worked out from what the user chose per line.
import { decimalProblem, readDecimal } from '@/core/lib/money';
import type { CreditableLine, CreditLineBody, CreditNoteBody } from './api';

/** Per invoice line: how it is credited ("" = not at all) and the text typed. */
export interface LineChoice {
  mode: '' | 'quantity' | 'amount';
  text: string;
}

export interface CreditForm {
  whole: boolean;
  choices: Record<number, LineChoice>;
  reason: string;
  date: string;
  excessTo: 'credit' | 'refund';
}

/** The body to send, or the first problem to show. */
export function creditBody(
  form: CreditForm,
  lines: CreditableLine[],
): { body: CreditNoteBody; problem: null } | { body: null; problem: string } {
  if (!form.reason.trim()) return { body: null, problem: 'Say why the invoice is credited.' };
  const base = { reason: form.reason.trim(), credit_date: form.date || undefined, excess_to: form.excessTo };
  if (form.whole) return { body: { ...base, whole: true }, problem: null };
  const chosen: CreditLineBody[] = [];
  for (const line of lines) {
    const choice = form.choices[line.invoice_item_id];
    if (!choice || choice.mode === '') continue;
    const problem = decimalProblem(choice.text, { min: 0, decimals: choice.mode === 'amount' ? 2 : 3 });
    const value = readDecimal(choice.text);
    if (problem || value === null || value <= 0)
      return { body: null, problem: `${line.description}: enter a ${choice.mode} above zero.` };
    const limit = choice.mode === 'amount' ? Number(line.net_amount) : line.quantity;
    if (value > limit) return { body: null, problem: `${line.description}: at most ${limit} remains uncredited.` };
    chosen.push({ invoice_item_id: line.invoice_item_id, [choice.mode]: String(value) });
  }
  if (chosen.length === 0) return { body: null, problem: 'Choose the lines to credit, or credit the whole invoice.' };
  return { body: { ...base, lines: chosen }, problem: null };
}
