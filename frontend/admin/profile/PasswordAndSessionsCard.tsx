import { useState, type FormEvent } from 'react';
import { formatDateTime } from '@/core/lib/dates';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Field, Input } from '@/core/ui';
import { ErrorBanner, SuccessBanner } from '@/core/ui/Feedback';
import { securityApi } from './securityApi';

/** A readable name for a session's program from its user agent. */
function deviceName(agent: string): string {
  if (!agent) return 'Unknown program';
  if (agent.includes('QtWebEngine')) return 'Vessra desktop';
  const browser = /Edg\//.test(agent)
    ? 'Edge'
    : /Chrome\//.test(agent)
      ? 'Chrome'
      : /Firefox\//.test(agent)
        ? 'Firefox'
        : /Safari\//.test(agent)
          ? 'Safari'
          : 'Browser';
  const system = /Windows/.test(agent)
    ? 'Windows'
    : /Android/.test(agent)
      ? 'Android'
      : /iPhone|iPad/.test(agent)
        ? 'iOS'
        : /Mac OS X/.test(agent)
          ? 'macOS'
          : /Linux/.test(agent)
            ? 'Linux'
            : '';
  return system ? `${browser} on ${system}` : browser;
}

/** Changing the password, and the sessions open on other computers and phones. */
export function PasswordAndSessionsCard() {
  const sessions = useResource((signal) => securityApi.sessions(signal), [], { errorMessage: 'Failed to load the sessions' });
  const [current, setCurrent] = useState('');
  const [password, setPassword] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [problem, setProblem] = useState('');
  const [done, setDone] = useState('');
  const change = useMutation((from: string, to: string) => securityApi.changePassword(from, to), [], {
    errorMessage: 'Failed to change the password',
  });
  const endOne = useMutation((id: string) => securityApi.endSession(id), [], { errorMessage: 'Failed to sign the session out' });
  const endOthers = useMutation(() => securityApi.endOtherSessions(), [], {
    errorMessage: 'Failed to sign the other sessions out',
  });

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setDone('');
    if (password !== confirmation) {
      setProblem('The new passwords do not match.');
      return;
    }
    setProblem('');
    const result = await change.run(current, password);
    if (!result.ok) return;
    setCurrent('');
    setPassword('');
    setConfirmation('');
    setDone('Password changed. Every other session was signed out.');
    sessions.reload();
  };
  const others = (sessions.data ?? []).filter((s) => !s.current);

  return (
    <Card>
      <CardHeader>
        <CardTitle>Password and sessions</CardTitle>
        <CardDescription>A new password signs out every other session.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-6">
        <form className="grid gap-3 sm:grid-cols-3" onSubmit={(event) => void submit(event)}>
          <Field label="Current password" htmlFor="current-password">
            <Input
              id="current-password"
              type="password"
              autoComplete="current-password"
              value={current}
              onChange={(e) => setCurrent(e.target.value)}
            />
          </Field>
          <Field label="New password" htmlFor="new-password">
            <Input
              id="new-password"
              type="password"
              autoComplete="new-password"
              value={password}
              onChange={(e) => setPassword(e.target.value)}
            />
          </Field>
          <Field label="Repeat the new password" htmlFor="repeat-password">
            <Input
              id="repeat-password"
              type="password"
              autoComplete="new-password"
              value={confirmation}
              onChange={(e) => setConfirmation(e.target.value)}
            />
          </Field>
          <div className="sm:col-span-3 space-y-2">
            <ErrorBanner message={problem || change.error} />
            <SuccessBanner message={done} />
            <Button type="submit" disabled={change.pending || !password}>
              Change password
            </Button>
          </div>
        </form>
        <section aria-labelledby="sessions-heading" className="space-y-2">
          <h3 id="sessions-heading" className="font-medium">
            Open sessions
          </h3>
          <ErrorBanner
            message={sessions.error ?? endOne.error ?? endOthers.error}
            onRetry={sessions.error ? sessions.reload : undefined}
          />
          <ul className="divide-y divide-border rounded-md border border-border text-sm" data-testid="open-sessions">
            {(sessions.data ?? []).map((s) => (
              <li key={s.id} className="flex flex-wrap items-center justify-between gap-2 px-3 py-2">
                <span>
                  <span className="font-medium">{deviceName(s.device)}</span>
                  {s.current ? ' · this session' : ''}
                  <span className="block text-muted-foreground">
                    Signed in {formatDateTime(s.createdAt)} · last renewed {formatDateTime(s.lastUsedAt)}
                  </span>
                </span>
                {s.current ? null : (
                  <Button
                    size="sm"
                    variant="outline"
                    aria-label={`Sign out ${deviceName(s.device)} signed in ${formatDateTime(s.createdAt)}`}
                    disabled={endOne.pending}
                    onClick={() => void endOne.run(s.id).then((r) => r.ok && sessions.reload())}
                  >
                    Sign out
                  </Button>
                )}
              </li>
            ))}
          </ul>
          <Button
            variant="outline"
            disabled={endOthers.pending || others.length === 0}
            onClick={() => void endOthers.run().then((r) => r.ok && sessions.reload())}
          >
            Sign out everywhere else
          </Button>
        </section>
      </CardContent>
    </Card>
  );
}
