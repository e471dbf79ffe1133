import { useEffect, useMemo, useRef, useState, type FormEvent, type ReactNode } from 'react';
import { Link, useLocation, useNavigate, useSearchParams } from 'react-router';
import { session } from '@/core/api';
import { Button, Card, CardContent, Input, Label, Spinner } from '@/core/ui';
import { cn } from '@/core/ui/cn';
import { AuthShell, BrandLogo, OrDivider, PasswordToggle } from './AuthShell';
import { fromLocationPath, useAuth } from './AuthState';
import { GoogleSignIn, googleSignInAvailable } from './GoogleSignIn';
import { COUNTRY_CODES, cleanPhone, detectCountryCode, toE164 } from './phone';
import {
  COMPANY_SIZES,
  extractRegistrationError,
  referralCodeFrom,
  registrationAnswer,
  registrationErrorMessage,
  validateSignupForm,
  validateSignupStep,
  type SignupForm,
} from './registration';
import { activeReferral, rememberReferral } from './referral';

const STEPS = [
  { title: 'Personal Information', description: "Let's start with your basic details" },
  { title: 'Company Details', description: 'Tell us about your business' },
  { title: 'Security Setup', description: 'Create a secure password for your account' },
  { title: 'Terms & Conditions', description: 'Review and accept our terms' },
];

const EMPTY_FORM: SignupForm = {
  firstName: '',
  lastName: '',
  email: '',
  phone: '',
  password: '',
  confirmPassword: '',
  companyName: '',
  companySize: '',
  agreeToTerms: false,
};

const selectClass = 'h-10 w-full rounded-md border border-border bg-background px-3 text-sm';

/** Remembers a referral code from the address and reports the click once per browser session. */
function useReferralCode(search: URLSearchParams): void {
  const done = useRef(false);
  useEffect(() => {
    if (done.current) return;
    done.current = true;
    const code = referralCodeFrom(search);
    if (!code) return;
    rememberReferral(code);
    const sessionKey = `affiliate_click_logged_${code}`;
    try {
      if (sessionStorage.getItem(sessionKey)) return;
      sessionStorage.setItem(sessionKey, '1');
    } catch {
      return; // without session storage the click could be counted on every visit
    }
    session.logAffiliateClick(code).catch(() => undefined);
  }, [search]);
}

function RequiredLabel({ htmlFor, children }: { htmlFor: string; children: ReactNode }) {
  return (
    <Label htmlFor={htmlFor}>
      {children} <span className="text-destructive">*</span>
    </Label>
  );
}

export default function SignupView() {
  const { isAuthenticated, isLoading, login } = useAuth();
  const navigate = useNavigate();
  const location = useLocation();
  const [searchParams] = useSearchParams();
  const from = (location.state as { from?: unknown } | null)?.from;

  const [form, setForm] = useState<SignupForm>(EMPTY_FORM);
  const [step, setStep] = useState(1);
  const [error, setError] = useState('');
  const [submitting, setSubmitting] = useState(false);
  const [countryChoice, setCountryChoice] = useState('auto');
  const [showPassword, setShowPassword] = useState(false);
  const [showConfirm, setShowConfirm] = useState(false);
  const detectedCountry = useMemo(() => detectCountryCode(), []);

  useReferralCode(searchParams);

  const redirected = useRef(false);
  useEffect(() => {
    if (isLoading || !isAuthenticated || redirected.current) return;
    redirected.current = true;
    navigate(fromLocationPath(from) || '/dashboard', { replace: true });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [isLoading]);

  const referralCode = activeReferral();
  const referralBody = referralCode ? { affiliate_code: referralCode, aff: referralCode } : undefined;

  const update = <K extends keyof SignupForm>(key: K, value: SignupForm[K]) => {
    setForm((previous) => ({ ...previous, [key]: value }));
    setError('');
  };

  const [checking, setChecking] = useState(false);
  const next = async () => {
    const problem = validateSignupStep(step, form);
    if (problem) {
      setError(problem);
      return;
    }
    // Said at the step where it is typed, not three steps later.
    if (step === 2 && form.phone.trim() && !toE164(form.phone, countryChoice, detectedCountry)) {
      setError('Please enter a valid phone number.');
      return;
    }
    if (step === 1) {
      setChecking(true);
      try {
        await session.checkEmail(form.email.trim());
      } catch (caught) {
        setError(registrationErrorMessage(caught));
        return;
      } finally {
        setChecking(false);
      }
    }
    setStep((current) => Math.min(4, current + 1));
  };

  const previous = () => {
    setError('');
    setStep((current) => Math.max(1, current - 1));
  };

  const createAccount = async () => {
    const phone = toE164(form.phone, countryChoice, detectedCountry);
    const problem = validateSignupForm(form, phone);
    if (problem) {
      setError(problem);
      return;
    }
    setError('');
    setSubmitting(true);
    try {
      const reply = await session.register({
        first_name: form.firstName.trim(),
        last_name: form.lastName.trim(),
        email: form.email.trim(),
        password: form.password,
        ...(phone ? { phone } : {}),
        company_name: form.companyName.trim(),
        company_size: form.companySize,
        ...referralBody,
      });
      if (reply?.success === true) {
        const answer = registrationAnswer(reply);
        if (!answer) {
          setError('Unexpected registration response. Please try again.');
          return;
        }
        login(answer.user, answer.portfolio, answer.availablePortfolios, answer.tokens);
        redirected.current = true;
        navigate('/dashboard', { replace: true });
      } else {
        setError(extractRegistrationError(reply));
      }
    } catch (caught) {
      console.error('Registration error:', caught);
      setError(registrationErrorMessage(caught));
    } finally {
      setSubmitting(false);
    }
  };

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    if (step < 4) void next();
    else void createAccount();
  };

  const { title, description } = STEPS[step - 1];
  const percent = Math.round((step / 4) * 100);

  return (
    <AuthShell>
      <div className="flex flex-col items-center gap-3 text-center">
        <BrandLogo />
        <h1 className="text-2xl font-semibold">{title}</h1>
        <p className="text-sm text-muted-foreground">{description}</p>
      </div>
      <div className="space-y-1.5">
        <div className="flex justify-between text-xs text-muted-foreground">
          <span>Step {step} of 4</span>
          <span>{percent}% Complete</span>
        </div>
        <div className="h-1.5 overflow-hidden rounded-full bg-muted">
          <div className="h-full bg-primary transition-all" style={{ width: `${percent}%` }} />
        </div>
      </div>
      <Card>
        <CardContent className="space-y-5 pt-6">
          {step === 1 ? (
            <>
              <GoogleSignIn
                from={from}
                extraBody={referralBody}
                disabled={submitting}
                desktopNote={
                  <p className="text-xs text-muted-foreground">
                    Google's pop-up does not work inside the desktop app, so sign-up opens your system browser and returns here
                    when you are done.
                  </p>
                }
              />
              {googleSignInAvailable() ? <OrDivider /> : null}
            </>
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
            {step === 1 ? (
              <>
                <div className="grid grid-cols-1 gap-4 sm:grid-cols-2">
                  <div className="space-y-1.5">
                    <RequiredLabel htmlFor="signup-first">First Name</RequiredLabel>
                    <Input
                      id="signup-first"
                      autoComplete="given-name"
                      placeholder="Enter your first name"
                      value={form.firstName}
                      onChange={(e) => update('firstName', e.target.value)}
                    />
                  </div>
                  <div className="space-y-1.5">
                    <RequiredLabel htmlFor="signup-last">Last Name</RequiredLabel>
                    <Input
                      id="signup-last"
                      autoComplete="family-name"
                      placeholder="Enter your last name"
                      value={form.lastName}
                      onChange={(e) => update('lastName', e.target.value)}
                    />
                  </div>
                </div>
                <div className="space-y-1.5">
                  <RequiredLabel htmlFor="signup-email">Email Address</RequiredLabel>
                  <Input
                    id="signup-email"
                    type="email"
                    autoComplete="email"
                    placeholder="Enter your email address"
                    value={form.email}
                    onChange={(e) => update('email', e.target.value)}
                  />
                </div>
              </>
            ) : null}
            {step === 2 ? (
              <>
                <div className="space-y-1.5">
                  <RequiredLabel htmlFor="signup-company">Company Name</RequiredLabel>
                  <Input
                    id="signup-company"
                    autoComplete="organization"
                    placeholder="Enter your company name"
                    value={form.companyName}
                    onChange={(e) => update('companyName', e.target.value)}
                  />
                </div>
                <div className="space-y-1.5">
                  <RequiredLabel htmlFor="signup-size">Company Size</RequiredLabel>
                  <select
                    id="signup-size"
                    className={selectClass}
                    value={form.companySize}
                    onChange={(e) => update('companySize', e.target.value)}
                  >
                    <option value="">Select company size</option>
                    {COMPANY_SIZES.map((size) => (
                      <option key={size} value={size}>
                        {size} employees
                      </option>
                    ))}
                  </select>
                </div>
                <div className="space-y-1.5">
                  <Label htmlFor="signup-phone">Phone Number</Label>
                  <div className="flex gap-2">
                    <select
                      aria-label="Country code"
                      className={cn(selectClass, 'w-44 shrink-0')}
                      value={countryChoice}
                      onChange={(e) => {
                        setCountryChoice(e.target.value);
                        setError('');
                      }}
                    >
                      <option value="auto">Auto-detect (+{detectedCountry})</option>
                      {COUNTRY_CODES.map(({ code, label }) => (
                        <option key={code} value={code}>
                          +{code} — {label.replace(/\s*\(.*\)$/, '')}
                        </option>
                      ))}
                    </select>
                    <Input
                      id="signup-phone"
                      type="tel"
                      autoComplete="tel"
                      placeholder="e.g., 821234567 or +27821234567"
                      value={form.phone}
                      onChange={(e) => update('phone', cleanPhone(e.target.value))}
                    />
                  </div>
                  <p className="text-xs text-muted-foreground">
                    Optional + allowed. Digits only, max 16. If it starts with 0, we'll strip it on submit and apply your country
                    code.
                  </p>
                </div>
              </>
            ) : null}
            {step === 3 ? (
              <>
                <div className="space-y-1.5">
                  <RequiredLabel htmlFor="signup-password">Password</RequiredLabel>
                  <div className="relative">
                    <Input
                      id="signup-password"
                      type={showPassword ? 'text' : 'password'}
                      autoComplete="new-password"
                      placeholder="Create a password"
                      className="pr-14"
                      value={form.password}
                      onChange={(e) => update('password', e.target.value)}
                    />
                    <PasswordToggle shown={showPassword} onToggle={() => setShowPassword((v) => !v)} />
                  </div>
                  <p className="text-xs text-muted-foreground">
                    Must be at least 8 characters and include uppercase, lowercase, number, and special character
                  </p>
                </div>
                <div className="space-y-1.5">
                  <RequiredLabel htmlFor="signup-confirm">Confirm Password</RequiredLabel>
                  <div className="relative">
                    <Input
                      id="signup-confirm"
                      type={showConfirm ? 'text' : 'password'}
                      autoComplete="new-password"
                      placeholder="Confirm your password"
                      className="pr-14"
                      value={form.confirmPassword}
                      onChange={(e) => update('confirmPassword', e.target.value)}
                    />
                    <PasswordToggle shown={showConfirm} onToggle={() => setShowConfirm((v) => !v)} />
                  </div>
                </div>
              </>
            ) : null}
            {step === 4 ? (
              <div className="space-y-4">
                <div>
                  <h2 className="font-semibold">Almost Done!</h2>
                  <p className="text-sm text-muted-foreground">
                    Review your information and accept our terms to complete your registration.
                  </p>
                </div>
                <dl className="grid grid-cols-[auto_1fr] gap-x-3 gap-y-1 rounded-md bg-muted p-3 text-sm">
                  <dt className="font-medium">Name:</dt>
                  <dd>{`${form.firstName} ${form.lastName}`.trim()}</dd>
                  <dt className="font-medium">Email:</dt>
                  <dd className="break-all">{form.email}</dd>
                  <dt className="font-medium">Company:</dt>
                  <dd>{form.companyName}</dd>
                  <dt className="font-medium">Company Size:</dt>
                  <dd>{form.companySize ? `${form.companySize} employees` : ''}</dd>
                  <dt className="font-medium">Phone:</dt>
                  <dd>{toE164(form.phone, countryChoice, detectedCountry) ?? (form.phone || 'Not provided')}</dd>
                </dl>
                <label className="flex items-start gap-2 text-sm">
                  <input
                    type="checkbox"
                    className="mt-0.5 h-4 w-4 accent-primary"
                    checked={form.agreeToTerms}
                    onChange={(e) => update('agreeToTerms', e.target.checked)}
                  />
                  <span>
                    I agree to the {/* A window of their own: the form stays as it was filled in. */}
                    <Link to="/terms" target="_blank" className="text-primary hover:underline">
                      Terms of Service
                    </Link>{' '}
                    and{' '}
                    <Link to="/privacy" target="_blank" className="text-primary hover:underline">
                      Privacy Policy
                    </Link>
                  </span>
                </label>
              </div>
            ) : null}
            <div className="flex gap-3">
              {step > 1 ? (
                <Button variant="outline" className="flex-1" onClick={previous} disabled={submitting}>
                  Previous
                </Button>
              ) : null}
              {step < 4 ? (
                <Button type="submit" className="flex-1" disabled={checking}>
                  {checking ? <Spinner /> : null}
                  Next
                </Button>
              ) : (
                <Button type="submit" className="flex-1" disabled={submitting}>
                  {submitting ? <Spinner /> : null}
                  {submitting ? 'Creating account...' : 'Create Account'}
                </Button>
              )}
            </div>
          </form>
          <p className="text-center text-sm text-muted-foreground">
            Already have an account?{' '}
            <Link to="/login" className="font-medium text-primary hover:underline">
              Sign in here
            </Link>
          </p>
        </CardContent>
      </Card>
    </AuthShell>
  );
}
