/** One line for the sign-in view saying why the user is there (a forced or unconfirmed sign-out). */
import { readLocal, removeLocal, writeLocal } from './storage';

const KEY = 'sign_in_notice';

export const SESSION_ENDED = 'Your session has ended (it expired or was signed out elsewhere). Sign in again to continue.';
export const SIGN_OUT_UNCONFIRMED =
  'You are signed out on this computer, but the service could not be reached to end the session there. It ends when it expires.';

export function leaveSignInNotice(message: string): void {
  writeLocal(KEY, message);
}

/** The notice, once: reading it removes it. */
export function takeSignInNotice(): string {
  const message = readLocal(KEY) ?? '';
  if (message) removeLocal(KEY);
  return message;
}
