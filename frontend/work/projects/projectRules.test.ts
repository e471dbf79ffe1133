import { describe, expect, it } from 'vitest';
import {
  emptyProjectForm,
  employeeName,
  isProjectOverdue,
  projectFormProblem,
  projectBody,
  projectFigures,
  searchClients,
  statusBadge,
} from './projectRules';

describe('project overdue', () => {
  const now = new Date(2025, 5, 15, 23, 0);
  it.each([
    [{ deadline: '2025-06-15', status: 'active' }, false],
    [{ deadline: '2025-06-14', status: 'active' }, true],
    [{ deadline: '2025-06-14', status: 'Completed' }, false],
    [{ deadline: '2025-06-14', status: 'cancelled' }, true],
    [{ deadline: null, status: 'active' }, false],
  ])('%o overdue: %s', (fields, overdue) => {
    expect(isProjectOverdue({ id: 1, ...fields }, now)).toBe(overdue);
  });

  it('a project without status counts in no figure but overdue', () => {
    expect(projectFigures([{ id: 1, deadline: '2025-06-01' }], now)).toEqual({ active: 0, completed: 0, overdue: 1 });
  });
});

describe('project bodies', () => {
  const form = { ...emptyProjectForm(new Date(2025, 0, 30)), name: ' Site ' };
  it('a new project has no client or manager unless chosen, dates two days on, budget 0', () => {
    expect(projectBody(form, 'create')).toMatchObject({
      name: 'Site',
      client_id: null,
      manager_id: null,
      start_date: '2025-01-30',
      deadline: '2025-02-01',
      budget: 0,
    });
    expect(projectBody({ ...form, client_id: '3', manager_id: '8' }, 'create')).toMatchObject({ client_id: 3, manager_id: 8 });
  });

  it('an update sends cleared dates as null and progress within 0 to 100', () => {
    expect(projectBody({ ...form, deadline: '', progress: '140' }, 'update')).toMatchObject({
      deadline: null,
      progress_percentage: 100,
    });
    expect(projectBody({ ...form, progress: 'x' }, 'update').progress_percentage).toBe(0);
  });
});

describe('choosers', () => {
  it('names employees from their first and last names', () => {
    expect(employeeName({ id: 1, first_name: 'Sipho', last_name: 'Dlamini' })).toBe('Sipho Dlamini');
    expect(employeeName({ id: 1, full_name: 'Ann Lee' })).toBe('Ann Lee');
  });

  it('finds clients by names, company and e-mail in any case', () => {
    const clients = [
      { id: 1, first_name: 'Thandi', last_name: 'Mokoena', company: 'Acme' },
      { id: 2, first_name: 'Sipho', email: 'sipho@example.co.za' },
    ];
    expect(searchClients(clients, 'ACME').map((c) => c.id)).toEqual([1]);
    expect(searchClients(clients, 'example').map((c) => c.id)).toEqual([2]);
  });

  it('writes a status badge with its first underscore as a space', () => {
    expect(statusBadge('on_hold')).toBe('On hold');
    expect(statusBadge(undefined)).toBe('Active');
  });
});

describe('projectFormProblem', () => {
  const form = { ...emptyProjectForm(new Date(2027, 0, 1)), name: 'Audit' };
  it.each([
    [{}, null],
    [{ name: '  ' }, 'Project name is required'],
    [{ start_date: '2027-03-01', end_date: '2027-02-28' }, 'The end date may not be before the start date.'],
    [{ start_date: '2027-03-01', end_date: '2027-03-01' }, null],
    [{ start_date: '', end_date: '2020-01-01' }, null],
    [{ budget: '-5' }, 'Enter the budget as an amount in rand, such as 15000 or 15000.50.'],
    [{ budget: '1e3' }, 'Enter the budget as an amount in rand, such as 15000 or 15000.50.'],
    [{ hourly_rate: '450.505' }, 'Enter the hourly rate as an amount in rand, such as 450 or 450.50.'],
  ])('%o gives %s', (patch, expected) => {
    expect(projectFormProblem({ ...form, ...patch })).toBe(expected);
  });
});
