import { describe, expect, it } from 'vitest';
import { documentCategory } from './documentCategory';

describe('documentCategory', () => {
  it.each([
    ['policy', 'policy'],
    ['Policies', 'policy'],
    ['HR Policy', 'policy'],
    ['leave_policy', 'policy'],
    ['code_of_conduct', 'policy'],
    ['Employee Handbook', 'handbook'],
    ['handbooks', 'handbook'],
    ['safety-procedures', 'procedure'],
    ['NOTICE', 'notice'],
    ['warning_letter', 'notice'],
    ['Termination Letter', 'notice'],
    ['resignation_acceptance', 'notice'],
    ['probation_completion', 'notice'],
    ['contract', 'other'],
    ['certificate', 'other'],
    ['salary_slip', 'other'],
    ['other', 'other'],
    ['', 'other'],
    [null, 'other'],
  ])('%j -> %s', (type, category) => {
    expect(documentCategory(type)).toBe(category);
  });
});
