import { describe, expect, it } from 'vitest';
import { workingDays } from './leaveDays';
import { ApiError } from '@/core/api';
import { beyondBalanceQuestion, requestBody } from './leaveRules';

describe('leave day count', () => {
  it.each([
    ['2025-03-03', '2025-03-07', 5], // a working week
    ['2025-03-07', '2025-03-10', 2], // over a weekend
    ['2025-03-08', '2025-03-09', 0], // the weekend alone
    ['2025-03-20', '2025-03-25', 3], // Human Rights Day on a Friday and a weekend
    ['2025-04-17', '2025-04-22', 2], // Good Friday and Family Day
    ['2025-04-25', '2025-04-30', 3], // Freedom Day on a Sunday moves to Monday
    ['2022-12-23', '2022-12-28', 3], // Christmas on a Sunday: Goodwill Monday, Tuesday works
    ['2025-12-15', '2026-01-02', 11], // across the year end
    ['2025-03-10', '2025-03-07', 0], // end before start
    ['', '2025-03-07', 0],
  ])('%s to %s is %i working days', (start, end, days) => {
    expect(workingDays(start, end)).toBe(days);
  });

  it('sends the working-day count for days and the typed hours for hours', () => {
    const base = { start: '2025-03-20', end: '2025-03-25', typeId: '4', total: '' };
    expect(requestBody({ ...base, unit: 'day' })).toEqual({
      body: { start_date: '2025-03-20', end_date: '2025-03-25', unit: 'day', leave_type_id: 4, total_days: 3 },
    });
    expect(requestBody({ ...base, unit: 'hour', total: '6.5' })).toMatchObject({ body: { total_amount: 6.5 } });
    expect(requestBody({ ...base, unit: 'hour' })).toEqual({ error: 'Enter the number of hours, above zero.' });
    expect(requestBody({ ...base, unit: 'day', typeId: '' })).toEqual({
      error: 'Leave type, start date and end date are required.',
    });
    expect(requestBody({ ...base, unit: 'day', end: '2025-03-19' })).toEqual({
      error: 'The end date cannot be before the start date.',
    });
  });
});

describe('approval beyond the balance', () => {
  it('asks only when the service refused for the balance', () => {
    const reply = {
      success: false,
      message: 'Only 0.62 are available. Approve it anyway?',
      errors: { beyond_balance: { available: '0.62' } },
    };
    expect(beyondBalanceQuestion(new ApiError('x', 409, JSON.stringify(reply)))).toBe(reply.message);
    const decided = { success: false, message: 'This request is approved and cannot be approved.', errors: null };
    expect(beyondBalanceQuestion(new ApiError('x', 409, JSON.stringify(decided)))).toBeNull();
    expect(beyondBalanceQuestion(new ApiError('x', 500, 'not json'))).toBeNull();
  });
});
