import { describe, expect, it } from 'vitest';
import { ApiError } from '@/core/api';
import { refusalProblems } from './api';
import { assessmentYear, detailsBody, previousMonth, sdlFromPaye, type DetailsForm } from './returnRules';

describe('payroll returns rules', () => {
  it('names the year of assessment by the February it ends in', () => {
    expect(assessmentYear('2026-02-28')).toBe(2026);
    expect(assessmentYear('2026-03-01')).toBe(2027);
    expect(assessmentYear('2027-01-01')).toBe(2027);
    expect(previousMonth('2027-01-15')).toBe('2026-12');
  });

  it('derives the SDL reference from a valid PAYE reference only', () => {
    expect(sdlFromPaye(' 7123456789 ')).toBe('L123456789');
    expect(sdlFromPaye('6123456789')).toBe('');
  });

  it('sends bank fields only for an employee paid by EFT', () => {
    const form: DetailsForm = {
      tax_number: '',
      address: { unit: '', street_number: '12', street: ' Long Street ', suburb: '', city: 'Cape Town', postal_code: '8001' },
      payment_method: 'cash',
      account_holder: 'X',
      bank_name: 'Bank',
      branch_code: '250 655',
      account_number: '6200 1234',
      account_type: 'current',
      employment_status: '01',
      version: 2,
    };
    expect(detailsBody(form)).not.toHaveProperty('account_number');
    expect(detailsBody(form).address).toMatchObject({ street: 'Long Street' });
    expect(detailsBody({ ...form, payment_method: 'eft' })).toMatchObject({ branch_code: '250655', account_number: '62001234' });
  });

  it('reads every problem a refused file names', () => {
    const body = JSON.stringify({
      success: false,
      message: 'The certificate file cannot be made',
      errors: { problems: [{ message: 'Staff Botha has no income tax number' }, 'Bank details missing', { field: 'x' }] },
    });
    expect(refusalProblems(new ApiError('refused', 422, body))).toEqual([
      'Staff Botha has no income tax number',
      'Bank details missing',
    ]);
    expect(refusalProblems(new Error('other'))).toEqual([]);
  });
});
