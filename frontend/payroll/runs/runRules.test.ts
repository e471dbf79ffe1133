import { describe, expect, it } from 'vitest';
import { canProcess, createRunBody, defaultDates, statusTone } from './runRules';

describe('payroll run creation', () => {
  it('defaults to the current month', () => {
    expect(defaultDates(new Date(2025, 1, 10))).toEqual({ start: '2025-02-01', end: '2025-02-28', payment: '2025-02-28' });
  });

  it.each([
    [{ start: '2025-06-01', end: '2025-06-01', payment: '2025-06-01', notes: '' }, true, ''], // equal dates pass
    [{ start: '2025-06-02', end: '2025-06-01', payment: '2025-06-30', notes: '' }, false, 'Pay period end must be after start'],
    [{ start: '', end: '2025-06-30', payment: '2025-06-30', notes: '' }, false, 'All dates are required'],
  ])('checks the dates of %o', (form, ok, message) => {
    const result = createRunBody(form);
    expect(result.ok).toBe(ok);
    if (!result.ok) expect(result.message).toBe(message);
  });

  it('never names the creator: the service takes the signed-in user', () => {
    const result = createRunBody({ start: '2025-06-01', end: '2025-06-30', payment: '2025-06-25', notes: ' June ' });
    expect(result).toEqual({
      ok: true,
      body: { pay_period_start: '2025-06-01', pay_period_end: '2025-06-30', payment_date: '2025-06-25', notes: 'June' },
    });
  });
});

describe('run status', () => {
  it.each([
    ['processed', 'green'],
    ['Completed', 'green'],
    ['processing', 'yellow'],
    ['running', 'yellow'],
    ['failed', 'red'],
    ['draft', 'neutral'],
    [undefined, 'neutral'],
  ])('%s is %s', (status, tone) => expect(statusTone(status)).toBe(tone));

  it('offers processing only for a draft', () => {
    expect(canProcess({ status: 'draft' })).toBe(true);
    expect(canProcess({ status: 'processed' })).toBe(false);
  });
});
