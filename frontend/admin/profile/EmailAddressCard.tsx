import { useState, type FormEvent } from 'react';
import { useAuth } from '@/core/auth/AuthState';
import { emailApi } from '@/core/auth/emailApi';
import { useMutation } from '@/core/lib/useMutation';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Field, Input } from '@/core/ui';
import { ErrorBanner, SuccessBanner } from '@/core/ui/Feedback';

/** Moving the account to a new address: it counts once the link sent there is opened. */
export function EmailAddressCard() {
  const { user, refreshProfile } = useAuth();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [done, setDone] = useState('');
  const change = useMutation((to: string, current: string) => emailApi.change(to, current), [], {
    errorMessage: 'Could not change the e-mail address',
  });
  const hasPassword = user?.has_password !== false;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setDone('');
    const result = await change.run(email.trim(), password);
    if (!result.ok) return;
    setPassword('');
    setEmail('');
    setDone(result.value);
    await refreshProfile();
  };

  return (
    <Card>
      <CardHeader>
        <CardTitle>E-mail address</CardTitle>
        <CardDescription>
          You sign in with {user?.email ?? 'your address'}
          {user?.email_verified === false ? ' (not yet confirmed)' : ''}. A new address counts once you open the link we send to
          it; your current address is told of the change.
        </CardDescription>
      </CardHeader>
      <CardContent className="space-y-3">
        {user?.pending_email ? (
          <p className="text-sm" data-testid="pending-email">
            Waiting for confirmation: {user.pending_email}
          </p>
        ) : null}
        <ErrorBanner message={change.error ?? undefined} />
        <SuccessBanner message={done || undefined} />
        <form className="grid gap-3 sm:grid-cols-3" onSubmit={(event) => void submit(event)}>
          <Field label="New e-mail address" htmlFor="new-email">
            <Input id="new-email" type="email" autoComplete="email" value={email} onChange={(e) => setEmail(e.target.value)} />
          </Field>
          {hasPassword ? (
            <Field label="Your password, to confirm" htmlFor="email-current-password">
              <Input
                id="email-current-password"
                type="password"
                autoComplete="current-password"
                value={password}
                onChange={(e) => setPassword(e.target.value)}
              />
            </Field>
          ) : null}
          <div className="flex items-end">
            <Button type="submit" disabled={change.pending || !email.trim()}>
              {change.pending ? 'Sending...' : 'Change e-mail address'}
            </Button>
          </div>
        </form>
      </CardContent>
    </Card>
  );
}
