// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { ApiError } from '@/core/api';
import { loadProblem, signProblem } from './ContractSigningView';

// The signer reads what went wrong in words, never a bare status code.
describe('signing page problems', () => {
  it.each([
    [404, /not valid.*replaced by a newer link/],
    [410, /expired/],
    [429, /Too many attempts/],
    [0, /internet connection/],
  ])('reading, status %i', (status, words) => {
    const text = loadProblem(new ApiError('x', status));
    expect(text).toMatch(words);
    expect(text).not.toMatch(/\(\d+\)/);
  });

  it.each([
    [409, /signed, declined or withdrawn already/],
    [404, /no longer works/],
    [422, /Name required/],
  ])('signing, status %i', (status, words) => {
    expect(signProblem(new ApiError('Name required', status))).toMatch(words);
  });
});
