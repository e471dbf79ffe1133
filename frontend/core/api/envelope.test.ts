import { describe, expect, it } from 'vitest';
import { fieldErrors } from './envelope';
import { ApiError } from './http';

const refusal = (body: unknown, status = 422) => new ApiError(JSON.stringify(body), status, JSON.stringify(body));

describe('fieldErrors', () => {
  it.each([
    [
      'a 422 with messages per field',
      refusal({ errors: { email: ['Taken.', 'Second.'], name: ['Required.'] } }),
      { email: 'Taken.', name: 'Required.' },
    ],
    ['a 409 naming its field', refusal({ errors: { code: ['Code exists.'] } }, 409), { code: 'Code exists.' }],
    ['an unsuccessful reply passed as it is', { success: false, errors: { name: 'Too long.' } }, { name: 'Too long.' }],
    ['errors that are not an object', refusal({ errors: null }), {}],
    ['a reply that is not JSON', new ApiError('Bad gateway', 502, 'Bad gateway'), {}],
    ['a plain error', new Error('{"errors":{"a":["b"]}}'), {}],
  ])('%s', (_name, error, expected) => {
    expect(fieldErrors(error)).toEqual(expected);
  });
});
