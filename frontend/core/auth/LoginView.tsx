import { useEffect, useRef, useState, type FormEvent } from 'react';
import { Link, useLocation, useNavigate } from 'react-router';
import { ApiError, ServiceUnreachableError, session, errorMessage, type ApiReply } from '@/core/api';
import { HANDOFF_ENABLED } from '@/core/config';
import { Button, Card, CardContent, Input, Label, Spinner } from '@/core/ui';
import { takeSignInNotice } from './signInNotice';
import { TwoFactorStep, twoFactorChallenge } from './TwoFactorStep';
import { AuthShell, BrandLogo, OrDivider, PasswordToggle } from './AuthShell';
import { pathAfterSignIn, useAuth } from './AuthState';
import { hasDesktopBridge } from './desktopBridge';
import { GoogleSignIn, googleSignInAvailable } from './GoogleSignIn';
import { useDesktopHandshake } from './useDesktopHandshake';

/** The message for a failed password sign-in. */
export function loginErrorMessage(error: unknown): string {
  const text = error instanceof Error ? error.message : String(error);
  const status = error instanceof ApiError ? error.status : undefined;
  // Too many attempts: the reply says how long to wait.
  if (status === 429) return errorMessage(error, 'Too many attempts. Please try again later.');
  // fetch() itself failed: the service is stopped or unreachable, not the password wrong.
  if (error instanceof ServiceUnreachableError || (error instanceof TypeError && status === undefined))
    return 'Vessra cannot reach its service. Try again in a moment.';
  if (status === 401 || text.includes('401')) return 'Invalid email or password';
  if (status === 422 || text.includes('422')) return 'Please check your input and try again.';
  return 'Login failed. Please try again.';
}

export default function LoginView() {
  const { isAuthenticated, isLoading, acceptSignIn } = useAuth();
  const navigate = useNavigate();
  const location = useLocation();
  const from = (location.state as { from?: unknown } | null)?.from;
  const desktop = hasDesktopBridge();

  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [showPassword, setShowPassword] = useState(false);
  const [rememberMe, setRememberMe] = useState(false);
  const [error, setError] = useState('');
  const [notice, setNotice] = useState(takeSignInNotice);
  const [challenge, setChallenge] = useState<string | null>(null);
  const finishSignIn = (reply: ApiReply) =>
    acceptSignIn(reply, { unexpectedMessage: 'Unexpected login response format', fetchPortfolios: true, from });
  const [handshakeError, setHandshakeError] = useState('');
  const [submitting, setSubmitting] = useState(false);
  const [handoffBusy, setHandoffBusy] = useState(false);

  useDesktopHandshake(setHandshakeError, from);

  // Already signed in (or restored while this view was open): go on at once. Reacting to the
  // restore only keeps this from racing the navigation of a sign-in made on this view.
  const redirected = useRef(false);
  useEffect(() => {
    if (isLoading || !isAuthenticated || redirected.current) return;
    redirected.current = true;
    // A sign-in made here while the restore was still running has navigated already (and used
    // up the remembered page); the view may not have unmounted yet when the restore ends.
    if (window.location.pathname !== '/login') return;
    navigate(pathAfterSignIn(from), { replace: true });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [isLoading]);

  const onSubmit = async (event: FormEvent) => {
    event.preventDefault();
    setError('');
    if (!email || !password) {
      setError('Please fill in all fields');
      return;
    }
    setSubmitting(true);
    try {
      const reply = await session.login({ email, password });
      const waiting = twoFactorChallenge(reply);
      if (waiting) {
        setPassword('');
        setChallenge(waiting);
        return;
      }
      if (reply?.success === true) {
        try {
          await acceptSignIn(reply, { unexpectedMessage: 'Unexpected login response format', fetchPortfolios: true, from });
        } catch (unexpected) {
          console.error('Login success but expected fields missing:', reply);
          setError(unexpected instanceof Error ? unexpected.message : 'Unexpected login response format');
        }
      } else {
        setError('Invalid email or password');
      }
    } catch (caught) {
      console.error('Login error:', caught);
      setError(loginErrorMessage(caught));
    } finally {
      setSubmitting(false);
    }
  };

  const onHandoff = async () => {
    setHandshakeError('');
    setHandoffBusy(true);
    try {
      const { url } = await session.initBrowserHandoff();
      window.open(url, '_blank', 'noopener,noreferrer');
    } catch (caught) {
      setHandshakeError(errorMessage(caught, 'Failed to start handoff'));
    } finally {
      setHandoffBusy(false);
    }
  };

  return (
    <AuthShell>
      <div className="flex flex-col items-center gap-3 text-center">
        <BrandLogo />
        <h1 className="text-2xl font-semibold">Login To Vessra</h1>
        <p className="text-sm text-muted-foreground">Sign in to your Vessra account to continue</p>
      </div>
      <Card>
        <CardContent className="space-y-5 pt-6">
          {challenge ? (
            <TwoFactorStep
              challenge={challenge}
              onSignedIn={finishSignIn}
              onRestart={(message) => {
                setChallenge(null);
                setNotice(message);
              }}
            />
          ) : (
            <>
              <GoogleSignIn from={from} disabled={submitting} onTwoFactor={setChallenge} />
              {desktop && HANDOFF_ENABLED ? (
                <Button variant="secondary" className="w-full" onClick={onHandoff} disabled={handoffBusy}>
                  {handoffBusy ? <Spinner /> : null}
                  Browser Handoff
                </Button>
              ) : null}
              {handshakeError ? (
                <p role="alert" className="text-sm text-destructive">
                  {handshakeError}
                </p>
              ) : null}
              {googleSignInAvailable() ? <OrDivider /> : null}
              {notice && !error ? (
                <p role="status" className="rounded-md border border-border bg-muted px-3 py-2 text-sm">
                  {notice}
                </p>
              ) : null}
              {error ? (
                <div
                  role="alert"
                  className="rounded-md border border-destructive/40 bg-destructive/10 px-3 py-2 text-sm text-destructive"
                >
                  {error}
                </div>
              ) : null}
              <form className="space-y-4" onSubmit={onSubmit} noValidate>
                <div className="space-y-1.5">
                  <Label htmlFor="login-email">Email address</Label>
                  <Input
                    id="login-email"
                    type="email"
                    autoComplete="email"
                    placeholder="Enter your email address"
                    required
                    value={email}
                    onChange={(e) => setEmail(e.target.value)}
                  />
                </div>
                <div className="space-y-1.5">
                  <Label htmlFor="login-password">Password</Label>
                  <div className="relative">
                    <Input
                      id="login-password"
                      type={showPassword ? 'text' : 'password'}
                      autoComplete="current-password"
                      placeholder="Enter your password"
                      required
                      className="pr-14"
                      value={password}
                      onChange={(e) => setPassword(e.target.value)}
                    />
                    <PasswordToggle shown={showPassword} onToggle={() => setShowPassword((v) => !v)} />
                  </div>
                </div>
                <div className="flex items-center justify-between text-sm">
                  <label className="flex items-center gap-2">
                    <input
                      type="checkbox"
                      className="h-4 w-4 accent-primary"
                      checked={rememberMe}
                      onChange={(e) => setRememberMe(e.target.checked)}
                    />
                    Remember me
                  </label>
                  <Link to="/forgot-password" className="text-primary hover:underline">
                    Forgot password?
                  </Link>
                </div>
                <Button type="submit" className="w-full" disabled={submitting}>
                  {submitting ? <Spinner /> : null}
                  {submitting ? 'Signing in...' : 'Sign in'}
                </Button>
              </form>
              <p className="text-center text-sm text-muted-foreground">
                Don't have an account?{' '}
                <Link to="/signup" className="font-medium text-primary hover:underline">
                  Sign up here
                </Link>
              </p>
            </>
          )}
        </CardContent>
      </Card>
    </AuthShell>
  );
}
