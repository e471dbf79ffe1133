/** Rules of the registration form: checks, the password rule, referral codes and reply reading. */
import { isObject, type Json } from '@/core/lib/reply';
import { isPhoneFormatValid, cleanPhone } from './phone';
import { withDisplayName } from './signIn';
import type { Portfolio, SignInAnswer, TokenSet, User } from './types';

export interface SignupForm {
  firstName: string;
  lastName: string;
  email: string;
  phone: string;
  password: string;
  confirmPassword: string;
  companyName: string;
  companySize: string;
  agreeToTerms: boolean;
}

export const COMPANY_SIZES = ['1-10', '11-50', '51-200', '201-500', '500+'] as const;

export const PASSWORD_RULE_MESSAGE =
  'The password must be at least 8 characters and contain at least one uppercase letter, one lowercase letter, one number, and one special character.';
export const TERMS_MESSAGE = 'You must agree to the Terms of Service and Privacy Policy';
export const REGISTRATION_FALLBACK = 'Failed to create account. Please try again.';

/** At least 8 characters with a lower-case and an upper-case letter, a digit and a symbol. */
export function isPasswordStrong(password: string): boolean {
  return (
    [...password].length >= 8 &&
    /\p{Ll}/u.test(password) &&
    /\p{Lu}/u.test(password) &&
    /\p{Nd}/u.test(password) &&
    /[^\p{L}\p{N}]/u.test(password)
  );
}

export function isEmailValid(email: string): boolean {
  return /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(email);
}

/** The first problem on a step of the form, or null when it may advance. */
export function validateSignupStep(step: number, form: SignupForm): string | null {
  if (step === 1) {
    if (!form.firstName.trim()) return 'First name is required';
    if (!form.lastName.trim()) return 'Last name is required';
    if (!form.email.trim()) return 'Email is required';
    if (!isEmailValid(form.email.trim())) return 'Please enter a valid email address';
  } else if (step === 2) {
    if (!form.companyName.trim()) return 'Company name is required';
    if (!form.companySize) return 'Please select your company size';
    if (!isPhoneFormatValid(cleanPhone(form.phone))) {
      return 'Enter a valid phone number: optional + and digits only, up to 16 digits.';
    }
  } else if (step === 3) {
    if (!form.password) return 'Password is required';
    if (!isPasswordStrong(form.password)) return PASSWORD_RULE_MESSAGE;
    if (form.password !== form.confirmPassword) return 'Passwords do not match';
  } else if (step === 4) {
    if (!form.agreeToTerms) return TERMS_MESSAGE;
  }
  return null;
}

/** The check before "Create Account"; `normalisedPhone` is the number as it would be sent. */
export function validateSignupForm(form: SignupForm, normalisedPhone: string | undefined): string | null {
  const required = [form.firstName, form.lastName, form.email, form.password, form.confirmPassword, form.companyName];
  if (required.some((value) => !value.trim())) return 'Please fill in all required fields';
  if (!isEmailValid(form.email.trim())) return 'Please enter a valid email address';
  if (!isPasswordStrong(form.password)) return PASSWORD_RULE_MESSAGE;
  if (form.password !== form.confirmPassword) return 'Passwords do not match';
  if (!form.agreeToTerms) return TERMS_MESSAGE;
  if (form.phone.trim() && !normalisedPhone) return 'Please enter a valid phone number.';
  return null;
}

/** A referral code from the address (`aff`, else `affiliate`), when well formed. */
export function referralCodeFrom(search: URLSearchParams): string | null {
  const code = search.get('aff') ?? search.get('affiliate');
  return code && /^[A-Za-z0-9_-]{2,32}$/.test(code) ? code : null;
}

const capitalise = (key: string) => key.charAt(0).toUpperCase() + key.slice(1);

function firstFieldError(errors: unknown): string | undefined {
  if (!isObject(errors)) return undefined;
  for (const [key, value] of Object.entries(errors)) {
    if (Array.isArray(value) && value.length > 0) return `${capitalise(key)}: ${String(value[0])}`;
    if (typeof value === 'string' && value) return `${capitalise(key)}: ${value}`;
  }
  return undefined;
}

/** The message to show for a refused registration. */
export function extractRegistrationError(reply: unknown): string {
  if (!isObject(reply)) return REGISTRATION_FALLBACK;
  const simple = [reply.message, isObject(reply.error) ? reply.error.message : undefined, reply.data];
  for (const value of simple) {
    if (typeof value === 'string' || typeof value === 'number') return String(value);
  }
  const fieldError = firstFieldError(reply.errors) ?? firstFieldError(isObject(reply.message) ? reply.message.errors : undefined);
  if (fieldError) return fieldError;
  if (isObject(reply.message)) {
    for (const value of Object.values(reply.message)) {
      if (typeof value === 'string') return value;
      if (Array.isArray(value) && typeof value[0] === 'string') return value[0];
    }
  }
  return REGISTRATION_FALLBACK;
}

/** The message for a thrown registration error (its text may be the reply's JSON). */
export function registrationErrorMessage(error: unknown): string {
  const message = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  const trimmed = message.trim();
  if (trimmed.startsWith('{') || trimmed.startsWith('[')) {
    try {
      return extractRegistrationError(JSON.parse(trimmed));
    } catch {
      return REGISTRATION_FALLBACK;
    }
  }
  if (trimmed && trimmed !== '[object Object]') return message;
  return REGISTRATION_FALLBACK;
}

/** The new account in a successful registration reply, or null when parts are missing. */
export function registrationAnswer(reply: unknown): SignInAnswer | null {
  if (!isObject(reply)) return null;
  let payload: Json = reply;
  if (isObject(reply.data)) payload = reply.data;
  else if (isObject(reply.message) && (reply.message.user || reply.message.data || reply.message.portfolio)) {
    payload = reply.message.user ? reply.message : isObject(reply.message.data) ? reply.message.data : reply.message;
  }
  const nested = isObject(payload.data) ? payload.data : {};
  const user = payload.user ?? nested.user;
  const portfolio = payload.portfolio ?? nested.portfolio;
  const tokens = payload.tokens ?? nested.tokens;
  const list = [payload.available_portfolios, payload.availablePortfolios, nested.available_portfolios].find(Array.isArray);
  if (!isObject(user) || !isObject(portfolio) || !isObject(tokens)) return null;

  const preparedUser = withDisplayName(user as User);
  const role = (entry: Portfolio) => entry.role || preparedUser.portfolio_role || preparedUser.role;
  const current = portfolio as Portfolio;
  const preparedPortfolio: Portfolio = { ...current, role: role(current), is_default: current.is_default ?? 1 };
  const availablePortfolios = ((list ?? []) as Portfolio[]).filter(isObject).map((entry) => ({
    ...entry,
    role: role(entry),
    is_default: String(entry.id) === String(current.id) ? 1 : (entry.is_default ?? 0),
  }));
  return { user: preparedUser, portfolio: preparedPortfolio, tokens: tokens as TokenSet, availablePortfolios };
}
