/** The desktop shell's page-to-native bridge, as the sign-in views use it. */
import { isObject } from '@/core/lib/reply';

type Invoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

/** Tried in order; older shells registered the sign-in under other names. */
export const DESKTOP_OAUTH_COMMANDS = ['oauth_google_desktop', 'oauth_google', 'oauth_google_pkce', 'plugin:oauth|google'];

/** Inside the desktop program: the bridge object exists or the user agent carries the marker. */
export function hasDesktopBridge(): boolean {
  if (typeof window === 'undefined') return false;
  if (window.__VESSRA__) return true;
  return typeof navigator !== 'undefined' && /vessradesktop/i.test(navigator.userAgent ?? '');
}

export function bridgeInvoke(): Invoke | undefined {
  if (typeof window === 'undefined') return undefined;
  const bridge = window.__VESSRA__;
  return bridge?.invoke ?? bridge?.core?.invoke ?? window.__VESSRA_INVOKE__;
}

/** The shell's own cancel and "open the browser again" commands for a sign-in that is waiting. */
export const CANCEL_GOOGLE_SIGN_IN = 'cancel_google_sign_in';
export const REOPEN_GOOGLE_SIGN_IN = 'reopen_google_sign_in';

/**
 * A desktop sign-in that ended without tokens. `message` keeps the technical detail for the
 * diagnostics; `userMessage` is what the sign-in view shows (null: the user cancelled, say nothing).
 */
export class DesktopSignInError extends Error {
  readonly userMessage: string | null;
  constructor(message: string, userMessage: string | null) {
    super(message);
    this.name = 'DesktopSignInError';
    this.userMessage = userMessage;
  }
}

/** The plain message for the shell's failure text. */
export function desktopSignInUserMessage(failure: string): string | null {
  if (/was cancelled/i.test(failure)) return null;
  if (/access_denied/.test(failure)) return 'Sign-in was cancelled in the browser.';
  if (/timed out|no code\/state received/i.test(failure)) return 'The browser did not return to Vessra. Try again.';
  if (/missing google_client_id/i.test(failure)) return 'Google sign-in is not set up in this copy of Vessra.';
  if (/state mismatch/i.test(failure)) return 'The browser answered for another sign-in. Try again.';
  if (/browser/i.test(failure)) return 'Vessra could not open your browser. Try again.';
  return 'Google sign-in did not complete. Try again.';
}

export interface DesktopGoogleAnswer {
  id_token: string;
  profile_image?: string;
}

/** Runs the shell's Google sign-in (system browser and loopback) and returns its tokens. */
export async function desktopGoogleToken(invoke: Invoke | undefined = bridgeInvoke()): Promise<DesktopGoogleAnswer> {
  if (!hasDesktopBridge() && !invoke) throw new Error('Desktop Google sign-in needs the Vessra desktop app.');
  if (!invoke) throw new Error('The desktop app does not offer its command bridge (invoke is missing).');
  let answer: Record<string, unknown> | undefined;
  let firstFailure = '';
  let firstReason = '';
  for (const command of DESKTOP_OAUTH_COMMANDS) {
    try {
      let reply: unknown = await invoke(command);
      if (typeof reply === 'string') {
        try {
          reply = JSON.parse(reply);
        } catch {
          /* not JSON: no answer */
        }
      }
      if (isObject(reply) && 'id_token' in reply) {
        answer = reply;
        break;
      }
    } catch (error) {
      // An unknown or failing command counts as no answer; try the next name. The first
      // failure is kept: it is usually the real reason (sign-in cancelled, no client id).
      const reason = error instanceof Error ? error.message : String(error);
      if (!firstFailure) {
        firstReason = reason;
        firstFailure = `${command}: ${reason}`;
      }
      // A command that exists and failed (cancelled, no answer from the browser) is the answer:
      // an older name would only start another sign-in.
      if (!/^unknown command/i.test(reason)) break;
    }
  }
  if (!answer) {
    throw new DesktopSignInError(
      `Desktop sign-in gave no answer (tried ${DESKTOP_OAUTH_COMMANDS.join(', ')}); expected { id_token, profile_image? }.` +
        (firstFailure ? ` ${firstFailure}` : ''),
      desktopSignInUserMessage(firstReason),
    );
  }
  if (typeof answer.id_token !== 'string' || !answer.id_token) throw new Error('No id_token returned from desktop OAuth');
  const profileImage = typeof answer.profile_image === 'string' && answer.profile_image ? answer.profile_image : undefined;
  return { id_token: answer.id_token, profile_image: profileImage };
}

/** The code of a desktop handshake link ("vessra://...?code=...", or the older "oruvo://"), or null to ignore it. */
export function handshakeCode(link: unknown): string | null {
  if (typeof link !== 'string' || !/^(vessra|oruvo):\/\//i.test(link)) return null;
  try {
    return new URL(link).searchParams.get('code') || null;
  } catch {
    const match = /[?&]code=([^&#]*)/.exec(link);
    return match ? decodeURIComponent(match[1]) || null : null;
  }
}
