import { useState, type FormEvent } from 'react';
import { Link } from 'react-router';
import { session, errorMessage } from '@/core/api';
import { pick } from '@/core/lib/reply';
import { toast } from '@/core/lib/toast';
import { Button, Input, Label, Spinner } from '@/core/ui';
import { RecoveryCard } from './AuthShell';

export default function ForgotPasswordView() {
  const [email, setEmail] = useState('');
  const [error, setError] = useState('');
  const [sent, setSent] = useState(false);
  const [busy, setBusy] = useState(false);

  const onSubmit = async (event: FormEvent) => {
    event.preventDefault();
    setError('');
    if (!email.trim()) {
      setError('Please enter your email address.');
      return;
    }
    setBusy(true);
    try {
      const reply = await session.forgotPassword(email.trim());
      if (reply?.success === false) {
        // A refused request (a malformed address, say) must not read as "link sent".
        const refusal = pick<unknown>(reply, 'message.message', 'message', 'error.message');
        setError(typeof refusal === 'string' && refusal ? refusal : 'Failed to request password reset.');
        return;
      }
      setSent(true);
      const text = pick<unknown>(reply, 'message.message');
      toast({
        title: 'Reset link requested',
        description: typeof text === 'string' && text ? text : 'If an account exists, a reset link has been sent.',
      });
    } catch (caught) {
      console.error('Forgot password error', caught);
      setError(errorMessage(caught, 'Failed to request password reset.'));
    } finally {
      setBusy(false);
    }
  };

  return (
    <RecoveryCard
      title="Reset your password"
      description="Enter the email for your account and we'll send instructions to reset your password."
    >
      <form className="space-y-4" onSubmit={onSubmit} noValidate>
        {sent ? (
          <div role="status" className="rounded-md border border-border bg-muted px-3 py-2 text-sm">
            If an account exists with that email, a password reset link has been sent. Check your inbox.
          </div>
        ) : null}
        {error ? (
          <p role="alert" className="text-sm text-destructive">
            {error}
          </p>
        ) : null}
        <div className="space-y-1.5">
          <Label htmlFor="forgot-email">Email address</Label>
          <Input
            id="forgot-email"
            type="email"
            autoComplete="email"
            placeholder="you@example.com"
            value={email}
            onChange={(e) => setEmail(e.target.value)}
          />
        </div>
        <Button type="submit" className="w-full" disabled={busy}>
          {busy ? <Spinner /> : null}
          {busy ? 'Requesting...' : 'Send reset link'}
        </Button>
        <p className="text-center text-sm">
          <Link to="/login" className="text-primary hover:underline">
            Back to sign in
          </Link>
        </p>
      </form>
    </RecoveryCard>
  );
}
