import { describe, expect, it } from 'vitest';
import { ApiError } from './http';
import { isStaleVersion } from './staleVersion';

const stale = 'This invoice was changed elsewhere. Reload to see the latest version.';
const reply = (message: string) => JSON.stringify({ success: false, message, data: null, errors: null });

describe('isStaleVersion', () => {
  it.each([
    ['the 409 reply of a stale save', new ApiError(reply(stale), 409, reply(stale)), true],
    ['its message rethrown as a plain error', new Error(stale), true],
    ['another 409 (a number in use)', new ApiError(reply('Invoice number INV-1 is already in use.'), 409), false],
    ['the same text with another status', new ApiError(reply(stale), 500, reply(stale)), false],
    ['a refused field', new ApiError(reply('version is required'), 422), false],
    ['no error at all', undefined, false],
  ])('%s', (_case, error, expected) => {
    expect(isStaleVersion(error)).toBe(expected);
  });
});
