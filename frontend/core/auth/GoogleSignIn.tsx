import { useRef, useState, type ReactNode } from 'react';
import { session, errorMessage } from '@/core/api';
import { GOOGLE_WEB_CLIENT_ID } from '@/core/config';
import { Button, Spinner } from '@/core/ui';
import { twoFactorChallenge } from './TwoFactorStep';
import { useAuth } from './AuthState';
import {
  CANCEL_GOOGLE_SIGN_IN,
  DesktopSignInError,
  REOPEN_GOOGLE_SIGN_IN,
  bridgeInvoke,
  desktopGoogleToken,
  hasDesktopBridge,
} from './desktopBridge';
import { GoogleWebButton } from './GoogleWebButton';
import { decodeJwtPayload } from './jwt';

/** Whether a Google method is offered here: inside the desktop app, or in a page with a web client id. */
export function googleSignInAvailable(): boolean {
  return hasDesktopBridge() || Boolean(GOOGLE_WEB_CLIENT_ID);
}

/**
 * Google sign-in for the sign-in and registration views: the shell's desktop flow inside the
 * desktop program, Google's button in a web page. `extraBody` adds referral fields.
 */
export function GoogleSignIn({
  from,
  extraBody,
  desktopNote,
  disabled,
  onTwoFactor,
}: {
  from?: unknown;
  extraBody?: Record<string, string>;
  desktopNote?: ReactNode;
  disabled?: boolean;
  /** The account has two-factor sign-in on: the code step takes over with this challenge. */
  onTwoFactor?: (challenge: string) => void;
}) {
  const { acceptSignIn } = useAuth();
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const desktop = hasDesktopBridge();

  const signInWithIdToken = async (idToken: string, profileImage: string | undefined) => {
    const reply = await session.googleAuth({
      id_token: idToken,
      ...(profileImage ? { profile_image: profileImage } : {}),
      ...extraBody,
    });
    if (reply?.success !== true) throw new Error('Google authentication failed.');
    const challenge = twoFactorChallenge(reply);
    if (challenge) {
      if (!onTwoFactor)
        throw new Error('This account signs in with a code from an authenticator app: sign in on the sign-in page.');
      onTwoFactor(challenge);
      return;
    }
    await acceptSignIn(reply, { unexpectedMessage: 'Unexpected response from Google auth.', from });
  };

  const onWebCredential = async (credential?: string) => {
    setError('');
    if (!credential) {
      setError('No Google credential received.');
      return;
    }
    setBusy(true);
    try {
      const picture = decodeJwtPayload(credential)?.picture;
      await signInWithIdToken(credential, typeof picture === 'string' ? picture : undefined);
    } catch (caught) {
      console.error('Google auth error:', caught);
      setError(errorMessage(caught, 'Google Sign-In failed.'));
    } finally {
      setBusy(false);
    }
  };

  // Each desktop attempt gets a number; a cancelled one's late answer is ignored.
  const desktopAttempt = useRef(0);
  const [waitingForBrowser, setWaitingForBrowser] = useState(false);

  const onDesktop = async () => {
    const attempt = ++desktopAttempt.current;
    setError('');
    setBusy(true);
    setWaitingForBrowser(true);
    try {
      const answer = await desktopGoogleToken();
      if (attempt !== desktopAttempt.current) return;
      setWaitingForBrowser(false);
      await signInWithIdToken(answer.id_token, answer.profile_image);
    } catch (caught) {
      if (attempt !== desktopAttempt.current) return;
      // The technical detail stays in the diagnostics; the view says what happened plainly.
      console.error('Desktop Google OAuth error:', caught);
      if (caught instanceof DesktopSignInError) setError(caught.userMessage ?? '');
      else setError(errorMessage(caught, 'Desktop Google Sign-In failed.'));
    } finally {
      if (attempt === desktopAttempt.current) {
        setBusy(false);
        setWaitingForBrowser(false);
      }
    }
  };

  const onCancelDesktop = () => {
    desktopAttempt.current += 1; // the button comes back now, whatever the shell answers later
    setBusy(false);
    setWaitingForBrowser(false);
    setError('');
    bridgeInvoke()?.(CANCEL_GOOGLE_SIGN_IN).catch((caught: unknown) => console.error('Cancelling Google sign-in:', caught));
  };

  const onReopenBrowser = () => {
    bridgeInvoke()?.(REOPEN_GOOGLE_SIGN_IN).catch((caught: unknown) => {
      console.error('Opening the browser again:', caught);
      setError('Vessra could not open your browser. Try again.');
    });
  };

  if (!googleSignInAvailable()) return null;
  return (
    <div className="space-y-3">
      {desktop ? (
        <>
          <Button variant="outline" className="w-full" onClick={onDesktop} disabled={busy || disabled}>
            {busy ? <Spinner /> : <GoogleMark />}
            {busy ? 'Opening browser…' : 'Continue with Google (Desktop)'}
          </Button>
          {waitingForBrowser ? (
            <div className="flex flex-wrap items-center justify-center gap-2 text-sm text-muted-foreground" role="status">
              <span>Finish signing in in your browser.</span>
              <Button variant="ghost" size="sm" onClick={onReopenBrowser}>
                Open the browser again
              </Button>
              <Button variant="ghost" size="sm" onClick={onCancelDesktop}>
                Cancel
              </Button>
            </div>
          ) : null}
          {desktopNote}
        </>
      ) : (
        <div className={busy || disabled ? 'pointer-events-none opacity-60' : undefined}>
          <GoogleWebButton clientId={GOOGLE_WEB_CLIENT_ID} onCredential={onWebCredential} />
        </div>
      )}
      {error ? (
        <p role="alert" className="text-sm text-destructive">
          {error}
        </p>
      ) : null}
    </div>
  );
}

function GoogleMark() {
  return (
    <svg viewBox="0 0 24 24" className="h-4 w-4" aria-hidden="true">
      <path
        fill="#4285F4"
        d="M22.56 12.25c0-.78-.07-1.53-.2-2.25H12v4.26h5.92a5.06 5.06 0 0 1-2.2 3.32v2.77h3.57c2.08-1.92 3.27-4.74 3.27-8.1z"
      />
      <path
        fill="#34A853"
        d="M12 23c2.97 0 5.46-.98 7.28-2.66l-3.57-2.77c-.98.66-2.23 1.06-3.71 1.06-2.86 0-5.29-1.93-6.16-4.53H2.18v2.84A11 11 0 0 0 12 23z"
      />
      <path
        fill="#FBBC05"
        d="M5.84 14.1A6.6 6.6 0 0 1 5.5 12c0-.73.13-1.44.34-2.1V7.06H2.18A11 11 0 0 0 1 12c0 1.78.43 3.45 1.18 4.94l3.66-2.84z"
      />
      <path
        fill="#EA4335"
        d="M12 5.38c1.62 0 3.06.56 4.21 1.64l3.15-3.15A10.6 10.6 0 0 0 12 1 11 11 0 0 0 2.18 7.06l3.66 2.84C6.71 7.31 9.14 5.38 12 5.38z"
      />
    </svg>
  );
}
