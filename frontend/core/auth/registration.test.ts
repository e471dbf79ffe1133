import { describe, expect, it } from 'vitest';
import { cleanPhone, detectCountryCode, isPhoneFormatValid, toE164 } from './phone';
import {
  extractRegistrationError,
  isPasswordStrong,
  referralCodeFrom,
  registrationAnswer,
  registrationErrorMessage,
  validateSignupForm,
  validateSignupStep,
  type SignupForm,
} from './registration';

describe('phone numbers', () => {
  it.each([
    ['', ''],
    ['+27 82 (123)-4567', '+27821234567'],
    ['082 123 4567', '0821234567'],
    ['12345678901234567', '1234567890123456'],
    ['++27abc82', '+2782'],
    ['12+34', '12+34'],
  ])('cleanPhone(%j) is %j', (input, expected) => {
    expect(cleanPhone(input)).toBe(expected);
  });

  it.each([
    ['', true],
    ['+27 82 123 4567', true],
    ['1234567890123456', true],
    ['12345678901234567', false],
    ['12+34', false],
    ['+', false],
    ['082-abc', false],
  ])('isPhoneFormatValid(%j) is %s', (input, valid) => {
    expect(isPhoneFormatValid(input)).toBe(valid);
  });

  it('a 17-digit number is cut to 16 digits by cleaning and then passes the check', () => {
    expect(isPhoneFormatValid(cleanPhone('12345678901234567'))).toBe(true);
  });

  it.each([
    ['0821234567', 'auto', '27', '+27821234567'],
    ['+27 82 123 4567', 'auto', '1', '+27821234567'],
    ['44123456789', '27', '27', '+44123456789'],
    ['821234567', '44', '27', '+44821234567'],
    ['821234567', 'auto', '254', '+254821234567'],
    // A leading 0 means a national number, even when the rest looks like a country code.
    ['011 123 4567', 'auto', '27', '+27111234567'],
    ['0612345678', 'auto', '27', '+27612345678'],
    ['+0821234567', 'auto', '27', '+27821234567'],
    ['000', 'auto', '27', undefined],
    ['', 'auto', '27', undefined],
  ])('toE164(%j, %s, %s) is %j', (input, choice, detected, expected) => {
    expect(toE164(input, choice, detected)).toBe(expected);
  });

  it.each([
    ['Africa/Johannesburg', 'en-US', '27'],
    ['Europe/London', 'en-GB', '44'],
    ['America/Toronto', 'fr-ca', '1'],
    ['Asia/Tokyo', 'ja', '27'],
    ['UTC', 'en-IE', '353'],
  ])('detectCountryCode(%s, %s) is %s', (zone, language, expected) => {
    expect(detectCountryCode(zone, language)).toBe(expected);
  });
});

describe('password rule', () => {
  it.each([
    ['Abcdef1!', true],
    ['Abcde1!', false],
    ['abcdef1!', false],
    ['ABCDEF1!', false],
    ['Abcdefg!', false],
    ['Abcdefg1', false],
    ['Ábcdéf1 ', true],
  ])('%j strong: %s', (password, strong) => {
    expect(isPasswordStrong(password)).toBe(strong);
  });
});

const form: SignupForm = {
  firstName: 'Ann',
  lastName: 'Lee',
  email: 'ann@shop.co.za',
  phone: '',
  password: 'Abcdef1!',
  confirmPassword: 'Abcdef1!',
  companyName: 'Shop',
  companySize: '1-10',
  agreeToTerms: true,
};

describe('form checks', () => {
  it.each([
    [1, { firstName: '  ' }, 'First name is required'],
    [1, { email: 'ann@shop' }, 'Please enter a valid email address'],
    [2, { companySize: '' }, 'Please select your company size'],
    [2, { phone: '12+34' }, 'Enter a valid phone number: optional + and digits only, up to 16 digits.'],
    [3, { password: 'short' }, expect.stringContaining('at least 8 characters')],
    [3, { confirmPassword: 'Abcdef1?' }, 'Passwords do not match'],
    [4, { agreeToTerms: false }, 'You must agree to the Terms of Service and Privacy Policy'],
    [2, {}, null],
  ])('step %i with %j', (step, change, expected) => {
    expect(validateSignupStep(step, { ...form, ...change })).toEqual(expected);
  });

  it('the final check asks for a usable phone only when one was typed', () => {
    expect(validateSignupForm({ ...form, companyName: '' }, undefined)).toBe('Please fill in all required fields');
    expect(validateSignupForm({ ...form, phone: '000' }, undefined)).toBe('Please enter a valid phone number.');
    expect(validateSignupForm(form, undefined)).toBeNull();
  });

  it.each([
    ['?aff=ab', 'ab'],
    ['?affiliate=Partner_2-x', 'Partner_2-x'],
    ['?aff=a', null],
    [`?aff=${'x'.repeat(33)}`, null],
    ['?aff=bad%20code', null],
  ])('referral code from %s', (search, expected) => {
    expect(referralCodeFrom(new URLSearchParams(search))).toBe(expected);
  });
});

describe('registration replies', () => {
  it.each([
    [{ success: false, errors: { email: ['has already been taken'] } }, 'Email: has already been taken'],
    [{ success: false, message: 'Email exists' }, 'Email exists'],
    [{ success: false, error: { message: 'Nope' } }, 'Nope'],
    [{ success: false, data: 42 }, '42'],
    [{ success: false, errors: { phone: [], password: 'too weak' } }, 'Password: too weak'],
    [{ success: false, message: { errors: { first_name: ['missing'] } } }, 'First_name: missing'],
    [{ success: false, message: { detail: ['Try later'] } }, 'Try later'],
    [{ success: false }, 'Failed to create account. Please try again.'],
  ])('extractRegistrationError(%j)', (reply, expected) => {
    expect(extractRegistrationError(reply)).toBe(expected);
  });

  it.each([
    [new Error('{"success":false,"errors":{"email":["X"]}}'), 'Email: X'],
    [new Error('Failed to fetch'), 'Failed to fetch'],
    [new Error('[object Object]'), 'Failed to create account. Please try again.'],
    [new Error('{broken'), 'Failed to create account. Please try again.'],
  ])('registrationErrorMessage(%s)', (error, expected) => {
    expect(registrationErrorMessage(error)).toBe(expected);
  });

  it('reads the new account and keeps an empty portfolio list empty', () => {
    const answer = registrationAnswer({
      success: true,
      message: {
        user: { first_name: 'Ann', last_name: 'Lee', role: 'owner' },
        portfolio: { id: 9 },
        tokens: { access_token: 't' },
      },
    });
    expect(answer).toMatchObject({
      user: { name: 'Ann Lee' },
      portfolio: { id: 9, role: 'owner', is_default: 1 },
      availablePortfolios: [],
    });
    expect(registrationAnswer({ success: true, data: { user: {}, portfolio: { id: 1 } } })).toBeNull();
  });
});
