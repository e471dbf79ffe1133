import { useEffect, useRef, useState } from 'react';
import { Link, useNavigate, useSearchParams } from 'react-router';
import { fieldErrors, isSuccess, type ApiReply } from '@/core/api';
import { BrandLogo } from '@/core/auth/AuthShell';
import { useAuth } from '@/core/auth/AuthState';
import { Button, Card, CardContent, CardDescription, CardHeader, Field, Input } from '@/core/ui';
import { ErrorBanner, FieldMessages, SuccessBanner } from '@/core/ui/Feedback';
import { membersApi } from './api';
import { acceptedPortfolioId, acceptFailure } from './memberRules';

type Phase = 'idle' | 'accepting' | 'accepted' | 'error';
const REDIRECT_DELAY_MS = 1200;

/** The public page an invitation link opens: accept as the signed-in user, or create an account. */
export default function AcceptInviteView() {
  const [params] = useSearchParams();
  const navigate = useNavigate();
  const { isAuthenticated, acceptSignIn, refreshPortfolios } = useAuth();
  const tokenInAddress = params.get('token') ?? '';
  const [typedToken, setTypedToken] = useState('');
  const token = tokenInAddress || typedToken.trim();
  const [phase, setPhase] = useState<Phase>('idle');
  const [message, setMessage] = useState<string | null>(null);
  const [details, setDetails] = useState(false);
  const [firstName, setFirstName] = useState('');
  const [lastName, setLastName] = useState('');
  const [password, setPassword] = useState('');
  const [refused, setRefused] = useState<Record<string, string>>({});
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  const detailsMissing = details && (!firstName.trim() || !lastName.trim() || !password);

  const finish = (reply: ApiReply) => {
    const portfolioId = acceptedPortfolioId(reply);
    const target = portfolioId ? `/portfolios/${portfolioId}` : '/portfolios';
    timer.current = setTimeout(() => {
      // A new account arrives signed in; an existing session just learns of its new portfolio.
      if (isSuccess(reply) && reply.data && typeof reply.data === 'object' && 'tokens' in reply.data) {
        void acceptSignIn(reply, { unexpectedMessage: 'An unexpected error occurred.', from: target }).catch((error: unknown) => {
          setPhase('error');
          setMessage(error instanceof Error ? error.message : 'An unexpected error occurred.');
        });
        return;
      }
      void refreshPortfolios().finally(() => navigate(target));
    }, REDIRECT_DELAY_MS);
  };

  const accept = async () => {
    setPhase('accepting');
    setMessage('Accepting invitation...');
    setRefused({});
    try {
      const body = details ? { token, first_name: firstName.trim(), last_name: lastName.trim(), password } : { token };
      const reply = await membersApi.acceptInvitation(body, isAuthenticated);
      if (!isSuccess(reply)) {
        setPhase('error');
        setMessage('Failed to accept invitation.');
        return;
      }
      setPhase('accepted');
      setMessage('Invitation accepted! Redirecting...');
      finish(reply);
    } catch (error) {
      const failure = acceptFailure(error);
      if (failure.needsDetails) {
        setDetails(true);
        setRefused(fieldErrors(error));
      }
      setPhase('error');
      setMessage(failure.text);
    }
  };

  const reset = () => {
    setPhase('idle');
    setMessage(null);
    setRefused({});
  };

  const label =
    phase === 'accepting'
      ? 'Accepting...'
      : details
        ? 'Create & Accept'
        : phase === 'error'
          ? 'Retry Accept'
          : 'Accept Invitation';
  return (
    <div className="flex min-h-screen items-center justify-center bg-background px-4 py-10 text-foreground">
      <Card className="w-full max-w-md">
        <CardHeader className="items-center text-center">
          <BrandLogo />
          <h1 className="text-lg font-semibold leading-none">Accept Invitation</h1>
          <CardDescription>Join the shared portfolio to start collaborating</CardDescription>
        </CardHeader>
        <CardContent className="space-y-4">
          {!tokenInAddress ? (
            <>
              <p className="text-sm">No token provided. Paste your invitation token below.</p>
              <Field label="Invitation Token" htmlFor="invite-token">
                <Input
                  id="invite-token"
                  placeholder="Paste token here"
                  value={typedToken}
                  onChange={(event) => setTypedToken(event.target.value)}
                />
              </Field>
            </>
          ) : phase === 'idle' ? (
            <p className="text-sm">
              Token detected. {isAuthenticated ? 'You can accept now.' : 'Login or sign up, or accept directly if you are new.'}
            </p>
          ) : null}
          {!isAuthenticated && !details && phase !== 'accepted' ? (
            <p className="text-sm text-muted-foreground">
              You can accept directly if this creates a new account, or{' '}
              <Link className="text-primary underline" to="/login">
                login
              </Link>
              {' / '}
              <Link className="text-primary underline" to="/signup">
                sign up
              </Link>{' '}
              first.
            </p>
          ) : null}

          {details ? (
            <div className="space-y-3 rounded-md border border-border p-3">
              <p className="text-sm text-muted-foreground">
                Provide your details to create an account and accept. Token valid 7 days; expired tokens must be resent.
              </p>
              <Field label="First Name" htmlFor="accept-first-name" error={refused.first_name}>
                <Input id="accept-first-name" value={firstName} onChange={(event) => setFirstName(event.target.value)} />
              </Field>
              <Field label="Last Name" htmlFor="accept-last-name" error={refused.last_name}>
                <Input id="accept-last-name" value={lastName} onChange={(event) => setLastName(event.target.value)} />
              </Field>
              <Field label="Password" htmlFor="accept-password" error={refused.password}>
                <Input
                  id="accept-password"
                  type="password"
                  autoComplete="new-password"
                  value={password}
                  onChange={(event) => setPassword(event.target.value)}
                />
                <p className="text-xs text-muted-foreground">Min 8 chars. Use letters, numbers &amp; symbols.</p>
              </Field>
              <FieldMessages
                errors={Object.fromEntries(
                  Object.entries(refused).filter(([key]) => !['first_name', 'last_name', 'password'].includes(key)),
                )}
              />
            </div>
          ) : null}

          {phase === 'accepted' ? <SuccessBanner message={message} /> : null}
          {phase === 'accepting' ? <p className="text-sm text-muted-foreground">{message}</p> : null}
          {phase === 'error' ? <ErrorBanner message={message} /> : null}

          <div className="flex gap-2">
            <Button
              className="flex-1"
              disabled={!token || phase === 'accepting' || phase === 'accepted' || detailsMissing}
              onClick={() => void accept()}
            >
              {label}
            </Button>
            {phase === 'error' ? (
              <Button variant="outline" onClick={reset}>
                Try Again
              </Button>
            ) : null}
          </div>
          <nav className="flex justify-center gap-4 text-sm" aria-label="Invitation links">
            <Link className="text-primary underline" to="/login">
              Login
            </Link>
            <Link className="text-primary underline" to="/signup">
              Sign Up
            </Link>
            <Link className="text-primary underline" to="/portfolios">
              Back
            </Link>
          </nav>
        </CardContent>
      </Card>
    </div>
  );
}
