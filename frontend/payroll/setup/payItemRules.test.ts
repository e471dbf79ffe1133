import { describe, expect, it } from 'vitest';
import {
  allowancesWithout,
  contributionBody,
  EMPTY_TYPE_FORM,
  pageCount,
  readAssignments,
  readTypes,
  typeBody,
} from './payItemRules';

describe('type checks', () => {
  it.each([
    [{ name: '' }, 'Name is required'],
    [{ name: 'Medical', value: 'abc' }, 'Value must be a number'],
    [{ name: 'Medical', value: '-5' }, 'Value cannot be negative'],
    [{ name: 'UIF', type: 'percent', value: '100.5' }, 'Percent must be between 0 and 100'],
    [{ name: 'UIF', type: 'percent', value: '-1' }, 'Percent must be between 0 and 100'],
    [{ name: 'UIF', type: 'percent', value: '100' }, null],
    [{ name: 'Medical', value: '' }, null],
  ] as const)('%j gives %s', (change, error) => {
    const result = typeBody({ ...EMPTY_TYPE_FORM, ...change });
    expect('error' in result ? result.error : null).toBe(error);
  });

  it('reads a missing active flag per view and pages round up', () => {
    const reply = { data: { items: [{ id: 1, name: 'A', type: 'other', basis: 'x', value: '5' }] } };
    expect(readTypes(reply, 'deduction_types')[0]).toMatchObject({ type: 'fixed', basis: 'basic', value: 5, is_active: false });
    expect(readTypes(reply, 'deduction_types', true)[0].is_active).toBe(true);
    expect([pageCount(120), pageCount(50), pageCount(51), pageCount(0)]).toEqual([3, 1, 2, 1]);
  });
});

describe('assignments', () => {
  const assigned = readAssignments(
    {
      data: {
        items: [
          { allowance_type_id: 1, name: 'Travel', type: 'fixed', value: 1500, override_type: null, override_value: null },
          { allowance_type_id: 2, name: 'Phone', type: 'percent', value: 5, override_type: 'percent', override_value: 5 },
        ],
      },
    },
    'allowance_type_id',
    'allowances',
  );

  it('removing one allowance keeps every other one with its override', () => {
    expect(allowancesWithout(assigned, 1)).toEqual([{ allowance_type_id: 2, type: 'percent', value: 5, is_active: true }]);
    expect(allowancesWithout(assigned.slice(0, 1), 1)).toEqual([]);
  });

  it('sends a contribution override only with an override type', () => {
    expect(contributionBody(4, 9, '', '12')).toEqual({ employee_id: 4, type_id: 9 });
    expect(contributionBody(4, 9, 'percent', '1.5')).toEqual({
      employee_id: 4,
      type_id: 9,
      override_type: 'percent',
      override_value: 1.5,
    });
    expect(contributionBody(4, 9, 'fixed', 'x')).toEqual({ employee_id: 4, type_id: 9, override_type: 'fixed' });
  });
});
