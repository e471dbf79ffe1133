// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { REFERRAL_LIFETIME_MS, activeReferral, forgetReferral, rememberReferral } from './referral';

describe('the remembered referral code', () => {
  beforeEach(() => localStorage.clear());
  const day = 24 * 60 * 60 * 1000;

  it.each([
    ['the same day', 0, 'friend_01'],
    ['29 days later', 29 * day, 'friend_01'],
    ['30 days later', REFERRAL_LIFETIME_MS, null],
    ['a clock set back', -day, null],
  ])('%s', (_, age, expected) => {
    rememberReferral('friend_01', 1_000_000_000_000);
    expect(activeReferral(1_000_000_000_000 + age)).toBe(expected);
    if (expected === null) expect(localStorage.getItem('affiliate_code')).toBeNull();
  });

  it('drops a plain code of unknown age and a forgotten one', () => {
    localStorage.setItem('affiliate_code', 'friend_01');
    expect(activeReferral()).toBeNull();
    rememberReferral('friend_02');
    forgetReferral();
    expect(activeReferral()).toBeNull();
  });
});
