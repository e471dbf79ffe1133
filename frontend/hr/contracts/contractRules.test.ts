import { describe, expect, it } from 'vitest';
import { contractCreateBody, contractKind, contractPersonLabel, draftingPerson, findPerson } from './contractRules';

// Employee 7's number is "3", which is also employee 3's record id.
const people = [
  { id: 3, employee_id: 'EMP-0003', first_name: 'Sipho', last_name: 'Dlamini' },
  { id: 7, employee_id: '3', first_name: 'Thandi', last_name: 'Mokoena', position: 'Bookkeeper', start_date: '2026-04-01' },
];

describe('the chosen person', () => {
  it('is found by record id, never by employee number', () => {
    expect(findPerson(people, '3')?.first_name).toBe('Sipho');
    expect(findPerson(people, '7')?.first_name).toBe('Thandi');
  });

  it('is sent by record id in the create body, numbers as numbers and unset ids empty', () => {
    expect(contractCreateBody({ type: 'employee', personId: '7', templateId: '', title: 'T', body: '<p>b</p>' })).toEqual({
      contract_type: 'employee',
      employee_id: 7,
      client_id: '',
      template_id: '',
      title: 'T',
      body_html: '<p>b</p>',
    });
  });

  it('gives drafting the record facts', () => {
    expect(draftingPerson('employee', people[1])).toMatchObject({
      first_name: 'Thandi',
      role: 'Bookkeeper',
      start_date: '2026-04-01',
      country: 'South Africa',
    });
  });
});

describe('contractPersonLabel', () => {
  it.each([
    [{ id: 1, employee_id: 7, first_name: 'Thandi', last_name: 'Mokoena' }, 'Thandi Mokoena'],
    [{ id: 1, employee_id: 7 }, '7'],
    [{ id: 1, contract_type: 'client', client_id: 4, client_name: 'Acme' }, 'Acme'],
    [{ id: 1, contract_type: 'client' }, '—'],
    // The employee's record was deleted: the contract keeps their name.
    [{ id: 1, contract_type: 'employee', employee_id: null, person_name: 'Thandi Mokoena' }, 'Thandi Mokoena'],
  ])('%j', (contract, label) => {
    expect(contractPersonLabel(contract)).toBe(label);
  });

  it('lists a contract under its stored kind once the person record is gone', () => {
    expect(contractKind({ id: 1, contract_type: 'employee', employee_id: null })).toBe('employee');
    expect(contractKind({ id: 1, client_id: 4 })).toBe('client');
  });
});
