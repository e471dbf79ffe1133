import { useState } from 'react';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Field, Input } from '@/core/ui';
import { ErrorBanner, SuccessBanner } from '@/core/ui/Feedback';
import { securityApi, type TwoFactorSetup } from './securityApi';

/** The key in groups of four, as authenticator apps print it. */
const grouped = (secret: string) => secret.replace(/(.{4})/g, '$1 ').trim();

/** Two-factor sign-in: turn it on with an authenticator app (and get recovery codes), or off. */
export function TwoFactorCard() {
  const status = useResource((signal) => securityApi.twoFactor(signal), [], {
    errorMessage: 'Failed to load two-factor sign-in',
  });
  const [setup, setSetup] = useState<TwoFactorSetup | null>(null);
  const [code, setCode] = useState('');
  const [recoveryCodes, setRecoveryCodes] = useState<string[]>([]);
  const [done, setDone] = useState('');
  const start = useMutation(() => securityApi.startTwoFactor(), [], { errorMessage: 'Failed to start the set-up' });
  const enable = useMutation((typed: string) => securityApi.enableTwoFactor(typed), [], {
    errorMessage: 'Failed to turn on two-factor sign-in',
  });
  const disable = useMutation((typed: string) => securityApi.disableTwoFactor(typed), [], {
    errorMessage: 'Failed to turn off two-factor sign-in',
  });
  const enabled = status.data?.enabled === true;

  const begin = async () => {
    setDone('');
    const result = await start.run();
    if (result.ok) setSetup(result.value);
  };
  const confirm = async () => {
    const result = await enable.run(code.trim());
    if (!result.ok) return;
    setRecoveryCodes(result.value);
    setSetup(null);
    setCode('');
    setDone('Two-factor sign-in is on.');
    status.reload();
  };
  const turnOff = async () => {
    const result = await disable.run(code.trim());
    if (!result.ok) return;
    setCode('');
    setRecoveryCodes([]);
    setDone('Two-factor sign-in is off.');
    status.reload();
  };

  return (
    <Card>
      <CardHeader>
        <CardTitle>Two-factor sign-in</CardTitle>
        <CardDescription>
          A code from an authenticator app on your phone, asked for after your password.{' '}
          {status.data ? (enabled ? `On · ${status.data.recoveryCodesLeft} recovery codes left.` : 'Off.') : null}
        </CardDescription>
      </CardHeader>
      <CardContent className="space-y-4">
        <ErrorBanner message={status.error ?? start.error ?? enable.error ?? disable.error} />
        <SuccessBanner message={done} />
        {recoveryCodes.length > 0 ? (
          <div className="space-y-2" data-testid="recovery-codes">
            <p className="text-sm font-medium">
              Recovery codes: each signs you in once if you lose your phone. Keep them somewhere safe; they are not shown again.
            </p>
            <ul className="grid grid-cols-2 gap-1 font-mono text-sm">
              {recoveryCodes.map((c) => (
                <li key={c}>{c}</li>
              ))}
            </ul>
          </div>
        ) : null}
        {!enabled && !setup ? (
          <Button onClick={() => void begin()} disabled={start.pending || status.loading}>
            Set up two-factor sign-in
          </Button>
        ) : null}
        {setup ? (
          <div className="space-y-3">
            <p className="text-sm">
              In your authenticator app, add an account with this key (or open the{' '}
              <a className="text-primary underline" href={setup.otpauthUri}>
                set-up link
              </a>{' '}
              on the phone), then enter the six-digit code it shows.
            </p>
            <p className="rounded-md border border-border bg-muted px-3 py-2 font-mono text-sm" data-testid="two-factor-key">
              {grouped(setup.secret)}
            </p>
          </div>
        ) : null}
        {setup || enabled ? (
          <div className="flex flex-wrap items-end gap-2">
            <Field label={enabled ? 'Code or recovery code' : 'Code from the app'} htmlFor="two-factor-code">
              <Input
                id="two-factor-code"
                inputMode="numeric"
                autoComplete="one-time-code"
                value={code}
                onChange={(event) => setCode(event.target.value)}
              />
            </Field>
            {enabled ? (
              <Button variant="outline" onClick={() => void turnOff()} disabled={disable.pending || !code.trim()}>
                Turn off
              </Button>
            ) : (
              <Button onClick={() => void confirm()} disabled={enable.pending || !code.trim()}>
                Turn on
              </Button>
            )}
          </div>
        ) : null}
      </CardContent>
    </Card>
  );
}
