// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import {
  draftingEmployee,
  employeeFacts,
  emptyTerminationForm,
  emptyWarningForm,
  findEmployee,
  issuedToLabel,
  policyCreateBody,
  shownStatus,
  terminationBody,
  terminationProblem,
  warningBody,
  warningProblem,
  withTemplate,
} from './documentRules';
import { fillDocumentPlaceholders } from '../shared/documentText';

// Employee 7's number is "3", which is also employee 3's record id.
const employees = [
  { id: 3, employee_number: 'EMP-0003', first_name: 'Sipho', last_name: 'Dlamini' },
  { id: 7, employee_number: '3', first_name: 'Thandi', last_name: 'Mokoena', job_title: 'Bookkeeper', start_date: '2026-04-01' },
];

describe('a listed record', () => {
  it.each([
    [{ id: 1, status: 'sent' }, 'sent'],
    [{ id: 1, acknowledged_at: '2026-03-09T10:00:00Z' }, 'acknowledged'],
    [{ id: 1 }, 'draft'],
  ])('%j shows status %s', (record, status) => {
    expect(shownStatus(record)).toBe(status);
  });

  it.each([
    [{ id: 1, employee_id: 7, first_name: ' Thandi ', last_name: '' }, 'Thandi'],
    [{ id: 1, employee_id: 7, last_name: 'Mokoena' }, 'Mokoena'],
    [{ id: 1, employee_id: 7, employee_number: 'E7' }, '7'],
    [{ id: 1, employee_number: 'E7' }, 'E7'],
  ])('%j is issued to %s', (record, label) => {
    expect(issuedToLabel(record)).toBe(label);
  });
});

describe('the chosen employee', () => {
  it('is found by record id, never by employee number', () => {
    expect(findEmployee(employees, '3')?.first_name).toBe('Sipho');
    expect(findEmployee(employees, '')).toBeUndefined();
  });

  it('is sent by record id, as a number, with a numeric template id or null', () => {
    const form = { employeeId: '7', templateId: '', policyType: ' policy ', title: ' Leave ', body: '<p>b</p>' };
    expect(policyCreateBody(form)).toEqual({
      employee_id: 7,
      template_id: null,
      policy_type: 'policy',
      title: 'Leave',
      body_html: '<p>b</p>',
    });
    expect(policyCreateBody({ ...form, templateId: '12' }).template_id).toBe(12);
    expect(warningBody({ ...emptyWarningForm(), employeeId: '7', title: 'Late' }).employee_id).toBe(7);
  });

  it('gives drafting the record facts, numbers before record ids', () => {
    expect(draftingEmployee(employees[1])).toMatchObject({
      first_name: 'Thandi',
      position: 'Bookkeeper',
      employee_id: '3',
      hire_date: '2026-04-01',
      email: '',
      country: 'South Africa',
    });
  });
});

describe('choosing a template', () => {
  const template = { id: 4, title: 'Leave policy', policy_type: 'leave_policy', body_html: '<p>Rules</p><script>x()</script>' };

  it('keeps what was typed and fills only what is empty, with the body cleaned', () => {
    const typed = withTemplate({ employeeId: '7', templateId: '', policyType: '', title: 'My title', body: '' }, '4', template);
    expect(typed).toMatchObject({ templateId: '4', title: 'My title', policyType: 'leave_policy' });
    expect(typed.body).toBe('<p>Rules</p>');
    const written = withTemplate({ ...typed, body: '<p>mine</p>', policyType: 'notice' }, '4', template);
    expect(written).toMatchObject({ body: '<p>mine</p>', policyType: 'notice' });
  });

  it('fills the body placeholders of the employee and the business', () => {
    const letter = { ...template, body_html: '<p>[Company Name] welcomes [Employee First Name] from [Start Date].</p>' };
    const employee = findEmployee(employees, '7')!;
    const filled = withTemplate({ employeeId: '7', templateId: '', policyType: '', title: '', body: '' }, '4', letter, (html) =>
      fillDocumentPlaceholders(html, { company: { name: 'Acme' }, person: employeeFacts(employee), html: true }),
    );
    expect(filled.body).toBe('<p>Acme welcomes Thandi from 1 April 2026.</p>');
  });
});

describe('warning and termination forms', () => {
  it.each([
    [{ employeeId: '', title: 'Late' }, 'Employee & Title required'],
    [{ employeeId: '7', title: '  ' }, 'Employee & Title required'],
    [{ employeeId: '7', title: 'Late' }, null],
  ])('warning %j -> %s', (fields, problem) => {
    expect(warningProblem({ ...emptyWarningForm(), ...fields })).toBe(problem);
  });

  it.each([
    [{ title: 'Ends' }, 'Employee & Title required'],
    [{ employeeId: '7', title: 'Ends' }, 'Effective date required'],
    [{ employeeId: '7', title: 'Ends', effectiveDate: '2026-02-30' }, 'Effective date required'],
    [{ employeeId: '7', title: 'Ends', effectiveDate: '2026-02-28' }, null],
  ])('termination %j -> %s', (fields, problem) => {
    expect(terminationProblem({ ...emptyTerminationForm(), ...fields })).toBe(problem);
  });

  it('defaults a warning to written and sends the termination date as typed', () => {
    expect(warningBody({ ...emptyWarningForm(), employeeId: '3', title: 'x' }).warning_type).toBe('written');
    expect(
      terminationBody({ ...emptyTerminationForm(), employeeId: '3', title: 'x', effectiveDate: '2026-02-28' }),
    ).toMatchObject({
      employee_id: 3,
      effective_date: '2026-02-28',
    });
  });
});
