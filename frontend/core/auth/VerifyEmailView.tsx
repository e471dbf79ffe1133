import { useEffect, useRef, useState } from 'react';
import { Link, useSearchParams } from 'react-router';
import { errorMessage } from '@/core/api';
import { Spinner } from '@/core/ui';
import { RecoveryCard } from './AuthShell';
import { useAuth } from './AuthState';
import { emailApi } from './emailApi';

type Outcome = { state: 'working' } | { state: 'done'; text: string } | { state: 'failed'; text: string };

/** Opened from the link in a confirmation mail, signed in or not. */
export default function VerifyEmailView() {
  const [searchParams] = useSearchParams();
  const token = searchParams.get('token') ?? '';
  const { isAuthenticated, refreshProfile } = useAuth();
  const [outcome, setOutcome] = useState<Outcome>({ state: 'working' });
  // A link works once: the confirmation is asked for once per page, however often it renders.
  const asked = useRef('');

  useEffect(() => {
    if (!token) {
      setOutcome({ state: 'failed', text: 'This page needs the link from your confirmation e-mail.' });
      return;
    }
    if (asked.current === token) return;
    asked.current = token;
    emailApi.confirm(token).then(
      (done) => {
        setOutcome({ state: 'done', text: done.notice });
        if (isAuthenticated) void refreshProfile();
      },
      (error: unknown) => setOutcome({ state: 'failed', text: errorMessage(error, 'The link could not be used') }),
    );
  }, [token, isAuthenticated, refreshProfile]);

  return (
    <RecoveryCard title="Confirm your e-mail address" description="Checking the link from your e-mail.">
      <div className="space-y-4">
        {outcome.state === 'working' ? (
          <p role="status" className="flex items-center gap-2 text-sm">
            <Spinner /> Confirming...
          </p>
        ) : (
          <p
            role={outcome.state === 'failed' ? 'alert' : 'status'}
            className={outcome.state === 'failed' ? 'text-sm text-destructive' : 'text-sm'}
          >
            {outcome.text}
          </p>
        )}
        <p className="text-center text-sm">
          <Link to={isAuthenticated ? '/dashboard' : '/login'} className="text-primary hover:underline">
            {isAuthenticated ? 'Continue to the dashboard' : 'Go to sign in'}
          </Link>
        </p>
      </div>
    </RecoveryCard>
  );
}
