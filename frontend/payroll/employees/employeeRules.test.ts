import { describe, expect, it } from 'vitest';
import { sampleData } from '@/core/testing/contractSamples';
import {
  createBody,
  createError,
  editFormFrom,
  EMPTY_CREATE_FORM,
  employeeKey,
  initials,
  leaveKey,
  listFigures,
  listHireDate,
  payOf,
  pickerSelected,
  stepComplete,
  updateBody,
  type Employee,
} from './employeeRules';

describe('list figures', () => {
  it.each([
    { rows: [], figures: { total: 0, totalSalaries: 0, averageSalary: 0, active: 0 } },
    {
      rows: [
        { salary: '20000.50', status: 'active' },
        { salary: 10000, status: 'on_leave' },
        { salary: null, status: 'active' },
        { salary: 'n/a', status: 'inactive' },
      ],
      figures: { total: 4, totalSalaries: 30000.5, averageSalary: 7500.125, active: 2 },
    },
  ])('$rows.length rows', ({ rows, figures }) => {
    expect(listFigures(rows as Employee[])).toEqual(figures);
  });

  it('reads the hire date and names the nameless "UN"', () => {
    expect(listHireDate({ start_date: '2024-03-01' })).toBe('2024-03-01');
    expect(listHireDate({ start_date: '' })).toBeNull();
    expect(initials({ first_name: '  ', last_name: '' }, true)).toBe('UN');
    expect(initials({ first_name: '', last_name: '' })).toBe('');
    expect(initials({ first_name: ' thandi', last_name: 'mokoena' }, true)).toBe('TM');
  });
});

describe('create checks', () => {
  const valid = {
    ...EMPTY_CREATE_FORM,
    first_name: 'Thandi',
    last_name: 'Mokoena',
    email: 't@example.co.za',
    phone: '+27820000000',
    position: 'Clerk',
    department: 'Finance',
    start_date: '2025-01-06',
  };
  it.each([
    [{ first_name: '  ' }, 'First and Last name are required'],
    [{ email: '' }, 'Email is required'],
    [{ phone: '' }, 'Phone is required'],
    [{ position: '' }, 'Position is required'],
    [{ department: '' }, 'Department is required'],
    [{ start_date: '' }, 'Start date is required'],
    [{ salary: '-1' }, 'Salary must be a valid non-negative number'],
    [{ salary: 'abc' }, 'Salary must be a valid non-negative number'],
    [{ salary: '' }, null],
    [{ salary: '18500.50' }, null],
  ])('%j gives %s', (change, error) => {
    expect(createError({ ...valid, ...change })).toBe(error);
  });

  it('sends an empty salary as 0 and leaves out an empty employee ID', () => {
    const body = createBody(valid);
    expect(body.salary).toBe(0);
    expect(body).not.toHaveProperty('employee_id');
    expect(createBody({ ...valid, employee_id: ' E7 ' }).employee_id).toBe('E7');
  });
});

describe('edit checks', () => {
  const hourly: Employee = {
    ...sampleData('getEmployee').employee,
    first_name: 'Sipho',
    last_name: 'Dube',
    email: 's@example.co.za',
    phone: '1',
    position: 'Driver',
    department: 'Operations',
    employment_type: 'contract',
    start_date: '2024-05-01',
    salary_type: 'hourly',
    hourly_rate: 95.5,
    salary: 0,
    tax_number: '0123456789',
  };

  it('keeps the pay basis: an hourly employee stays hourly with its rate', () => {
    const form = editFormFrom(hourly);
    expect(form.salary_type).toBe('hourly');
    expect(form.hourly_rate).toBe('95.5');
    const body = updateBody(form);
    expect(body).toMatchObject({ salary_type: 'hourly', hourly_rate: '95.5', base_salary: null, tax_number: '0123456789' });
  });

  it.each([
    [1, {}, true],
    [1, { email: ' ' }, false],
    [2, { department: '' }, false],
    [3, {}, true],
    [3, { hourly_rate: '0' }, false],
    [3, { status: 'terminated' }, false],
    [3, { status: 'terminated', end_date: '2025-06-30' }, true],
    [3, { salary_type: 'monthly', base_salary: '' }, false],
    [4, { notes: '' }, true],
  ] as const)('step %i with %j is complete: %s', (step, change, complete) => {
    expect(stepComplete(step, { ...editFormFrom(hourly), ...change })).toBe(complete);
  });
});

describe('employeeKey', () => {
  it.each([
    [{ id: 7, employee_id: 'EMP-0001' }, '12', 'EMP-0001'],
    [{ id: 7, employee_id: '' }, '12', '12'],
    [{ id: 7 }, undefined, '7'],
    [null, undefined, ''],
  ])('%j with route %s gives %s', (employee, route, key) => {
    expect(employeeKey(employee as Employee | null, route)).toBe(key);
  });

  it('uses the number, else the id, for leave; the picker matches ids only', () => {
    const recorded = sampleData('getEmployee').employee;
    expect(leaveKey({ ...recorded, id: 3, employee_id: '' })).toBe('3');
    const list: Employee[] = [
      { ...recorded, id: 5, employee_id: '9', employee_number: '9', first_name: 'A' },
      { ...recorded, id: 9, employee_id: 'EMP-0002', employee_number: 'EMP-0002', first_name: 'B' },
    ];
    expect(pickerSelected(list, '9')?.first_name).toBe('B');
    expect(pickerSelected(list, 'EMP-0002')).toBeUndefined();
  });
});

describe('staff records', () => {
  it('shows hourly staff at their hourly rate, never as R 0,00 a month', () => {
    expect(payOf({ salary_type: 'hourly', salary: 0, hourly_rate: 120.5 })).toEqual({
      amount: 120.5,
      basis: 'Hourly',
      per: '/hour',
    });
    expect(payOf({ salary_type: 'monthly', salary: 18500, hourly_rate: null })).toMatchObject({
      amount: 18500,
      basis: 'Monthly',
    });
  });

  it('sends a passport with its date of birth instead of an identity number', () => {
    const passport = { ...EMPTY_CREATE_FORM, id_type: 'passport' as const, id_number: '8001015009087', passport_number: 'A123' };
    expect(
      createError({
        ...passport,
        first_name: 'A',
        last_name: 'B',
        email: 'e',
        phone: 'p',
        position: 'x',
        department: 'd',
        start_date: '2025-01-01',
      }),
    ).toBe('Enter the passport number and the date of birth');
    const body = createBody({ ...passport, date_of_birth: '1990-05-17' });
    expect(body).toMatchObject({ id_type: 'passport', passport_number: 'A123', date_of_birth: '1990-05-17' });
    expect(body).not.toHaveProperty('id_number');
  });

  it('sends the identity number of an edit only when it was changed, so an old one is not judged again', () => {
    const loaded = { id_number: '8001015009086' } as Employee;
    const form = editFormFrom({ ...loaded, first_name: 'A', last_name: 'B' } as Employee);
    expect(updateBody(form, loaded)).not.toHaveProperty('id_number');
    expect(updateBody({ ...form, id_number: '8001015009087' }, loaded)).toMatchObject({ id_number: '8001015009087' });
  });
});
