// The pay section's rules: medical scheme members from the form, and what stops a save.
import { expect, it } from 'vitest';
import { medicalMembers, payFormFrom, payFormProblem, toggleDay } from './payFields';

it.each([
  { why: 'not on a scheme', members: 0, dependants: '0', on: false, expected: 0 },
  { why: 'main member only', members: 1, dependants: '0', on: true, expected: 1 },
  { why: 'main member and two dependants', members: 3, dependants: '2', on: true, expected: 3 },
])('$why: $expected members', ({ members, dependants, on, expected }) => {
  const form = payFormFrom({ pay_frequency: 'weekly' }, members);
  expect(form.on_medical_aid).toBe(on);
  expect(form.dependants).toBe(dependants);
  expect(form.pay_frequency).toBe('weekly');
  expect(medicalMembers(form)).toBe(expected);
});

it.each([
  { why: 'no working day', change: { working_days: '' }, problem: /working day/ },
  { why: 'more than 24 hours', change: { normal_hours: '25' }, problem: /hours a day/ },
  { why: 'half a dependant', change: { on_medical_aid: true, dependants: '1.5' }, problem: /Dependants/ },
  { why: 'a normal week', change: {}, problem: null },
])('$why', ({ change, problem }) => {
  const result = payFormProblem({ ...payFormFrom(null, 0), ...change });
  if (problem) expect(result).toMatch(problem);
  else expect(result).toBeNull();
});

it('keeps the working days in order when one is turned on or off', () => {
  expect(toggleDay('12345', '3')).toBe('1245');
  expect(toggleDay('1245', '6')).toBe('12456');
});
