import { describe, expect, it } from 'vitest';
import { EMPTY_RULE_FORM, ruleBody, type RuleForm } from './ruleForm';

const form = (change: Partial<RuleForm>): RuleForm => ({ ...EMPTY_RULE_FORM, name: 'Fees', ...change });

describe('the bank rule form', () => {
  it('names the first thing to fix', () => {
    const cases: [Partial<RuleForm>, string][] = [
      [{ name: ' ' }, 'Give the rule a name.'],
      [{ descriptionText: '' }, 'Give the rule at least one condition.'],
      [{ direction: 'out', minAmount: '1.2.3' }, 'Amounts are numbers with at most two decimals.'],
      [{ direction: 'out' }, 'Choose the account.'],
      [{ direction: 'out', action: 'client' }, 'Choose the client.'],
      [
        {
          direction: 'out',
          action: 'split',
          splits: [
            { accountId: '4', value: '', vatCode: '' },
            { accountId: '5', value: '50', vatCode: '' },
          ],
        },
        'Give the share of split 1.',
      ],
    ];
    for (const [change, error] of cases) expect(ruleBody(form(change))).toEqual({ error });
  });

  it('sends only what the chosen action uses, amounts in the service form', () => {
    const built = ruleBody(
      form({
        descriptionText: 'Rent',
        minAmount: '1 000,50',
        action: 'split',
        splitMode: 'amount',
        accountId: '9',
        splits: [
          { accountId: '4', value: '250', vatCode: 'S ' },
          { accountId: '5', value: '', vatCode: '' },
        ],
      }),
      3,
    );
    expect(built).toMatchObject({
      body: {
        description_match: 'contains',
        description_text: 'Rent',
        min_amount: '1000.50',
        max_amount: null,
        account_id: null,
        splits: [
          { account_id: 4, amount: '250', vat_code: 'S' },
          { account_id: 5, amount: '0', vat_code: '' },
        ],
        version: 3,
      },
    });
  });
});
