import { useState, type FormEvent } from 'react';
import { ApiError, errorMessage, session, type ApiReply } from '@/core/api';
import { isObject } from '@/core/lib/reply';
import { Button, Input, Label, Spinner } from '@/core/ui';

/** The challenge of a sign-in reply that waits for the authenticator's code, else null. */
export function twoFactorChallenge(reply: ApiReply | undefined): string | null {
  const data = isObject(reply) && isObject(reply.data) ? reply.data : undefined;
  return data?.two_factor_required === true && typeof data.challenge === 'string' ? data.challenge : null;
}

/**
 * The second step of signing in with two-factor sign-in on: the six-digit code from the app, or
 * one of the recovery codes. `onSignedIn` takes the finished reply; `onRestart` goes back to the
 * password when the challenge has run out.
 */
export function TwoFactorStep({
  challenge,
  onSignedIn,
  onRestart,
}: {
  challenge: string;
  onSignedIn: (reply: ApiReply) => Promise<void>;
  onRestart: (message: string) => void;
}) {
  const [code, setCode] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!code.trim()) {
      setError('Enter the code your authenticator app shows.');
      return;
    }
    setBusy(true);
    setError('');
    try {
      await onSignedIn(await session.verifyTwoFactor(challenge, code.trim()));
    } catch (caught) {
      const status = caught instanceof ApiError ? caught.status : undefined;
      const message = errorMessage(caught, 'The code could not be checked. Try again.');
      if (status === 401) onRestart(message);
      else setError(message);
    } finally {
      setBusy(false);
    }
  };

  return (
    <form className="space-y-4" onSubmit={submit} noValidate>
      <p className="text-sm text-muted-foreground">
        Two-factor sign-in is on for this account. Enter the six-digit code from your authenticator app, or one of your recovery
        codes.
      </p>
      <div className="space-y-1.5">
        <Label htmlFor="login-code">Authentication code</Label>
        <Input
          id="login-code"
          inputMode="numeric"
          autoComplete="one-time-code"
          autoFocus
          value={code}
          onChange={(event) => setCode(event.target.value)}
          aria-invalid={error ? true : undefined}
          aria-describedby={error ? 'login-code-error' : undefined}
        />
      </div>
      {error ? (
        <p id="login-code-error" role="alert" className="text-sm text-destructive">
          {error}
        </p>
      ) : null}
      <Button type="submit" className="w-full" disabled={busy}>
        {busy ? <Spinner /> : null}
        Verify
      </Button>
    </form>
  );
}
