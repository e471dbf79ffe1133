import { describe, expect, it } from 'vitest';
import { creditBody, type CreditForm } from './creditNoteRules';

const lines = [
  { invoice_item_id: 11, description: 'Design', quantity: 2, net_amount: '1000.00' },
  { invoice_item_id: 12, description: 'Hosting', quantity: 1, net_amount: '200.00' },
];
const form = (over: Partial<CreditForm>): CreditForm => ({
  whole: false,
  choices: {},
  reason: 'Returned',
  date: '2026-03-10',
  excessTo: 'credit',
  ...over,
});

describe('creditBody', () => {
  it('sends the chosen lines by quantity or amount, and nothing for lines left alone', () => {
    const made = creditBody(
      form({ choices: { 11: { mode: 'quantity', text: '1' }, 12: { mode: 'amount', text: '50,5' } } }),
      lines,
    );
    expect(made.body?.lines).toEqual([
      { invoice_item_id: 11, quantity: '1' },
      { invoice_item_id: 12, amount: '50.5' },
    ]);
    expect(creditBody(form({ whole: true, choices: { 11: { mode: 'quantity', text: 'x' } } }), lines).body).toMatchObject({
      whole: true,
      reason: 'Returned',
    });
  });

  it.each([
    [{ reason: ' ' }, 'Say why'],
    [{}, 'Choose the lines'],
    [{ choices: { 11: { mode: 'quantity', text: '3' } } }, 'at most 2'],
    [{ choices: { 12: { mode: 'amount', text: '200.01' } } }, 'at most 200'],
    [{ choices: { 12: { mode: 'amount', text: '0' } } }, 'above zero'],
  ] as Array<[Partial<CreditForm>, string]>)('refuses %j', (over, problem) => {
    const made = creditBody(form(over), lines);
    expect(made.body).toBeNull();
    expect(made.problem).toContain(problem);
  });
});
