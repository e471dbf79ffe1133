import { describe, expect, it } from 'vitest';
import { resolveDensity, resolveTheme } from './theme';

describe('theme and density settings', () => {
  it.each([
    ['dark', false, 'dark'],
    ['light', true, 'light'],
    [null, true, 'dark'],
    [null, false, 'light'],
    ['blue', true, 'dark'], // unknown values are ignored: the system preference applies
    ['blue', false, 'light'],
    ['Dark', false, 'light'],
  ] as const)('stored theme %s with system dark=%s gives %s', (stored, prefersDark, expected) => {
    expect(resolveTheme(stored, prefersDark)).toBe(expected);
  });

  it.each([
    ['compact', 'compact'],
    ['normal', 'normal'],
    [null, 'normal'],
    ['tiny', 'normal'],
  ] as const)('stored density %s gives %s', (stored, expected) => {
    expect(resolveDensity(stored)).toBe(expected);
  });
});
