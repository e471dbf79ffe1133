import { useState } from 'react';
import { errorMessage } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { emailApi } from '@/core/auth/emailApi';

/** The account works before its address is confirmed; until then this line asks for it. */
export function EmailVerificationBanner() {
  const { user } = useAuth();
  const [state, setState] = useState<{ sending: boolean; text: string; failed: boolean }>({
    sending: false,
    text: '',
    failed: false,
  });
  if (!user || user.email_verified !== false) return null;
  const resend = async () => {
    setState({ sending: true, text: '', failed: false });
    try {
      setState({ sending: false, text: await emailApi.resend(), failed: false });
    } catch (error) {
      setState({ sending: false, text: errorMessage(error, 'Could not send the link'), failed: true });
    }
  };
  return (
    <div
      role="status"
      data-testid="verify-email-banner"
      className="flex flex-wrap items-center gap-x-3 gap-y-1 border-b border-amber-500/40 bg-amber-500/10 px-4 py-2 text-sm text-foreground md:px-6"
    >
      <span>
        <strong>Verify your e-mail.</strong> Open the link we sent to {user.email} to confirm it is yours.
      </span>
      <button
        type="button"
        className="font-medium text-primary underline underline-offset-2 disabled:opacity-60"
        disabled={state.sending}
        onClick={() => void resend()}
      >
        {state.sending ? 'Sending...' : 'Send the link again'}
      </button>
      {state.text ? <span className={state.failed ? 'text-destructive' : undefined}>{state.text}</span> : null}
    </div>
  );
}
