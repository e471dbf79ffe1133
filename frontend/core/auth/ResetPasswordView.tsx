import { useState, type FormEvent } from 'react';
import { Link, useNavigate, useSearchParams } from 'react-router';
import { Eye, EyeOff } from 'lucide-react';
import { session, errorMessage } from '@/core/api';
import { pick } from '@/core/lib/reply';
import { toast } from '@/core/lib/toast';
import { Button, Input, Label, Spinner } from '@/core/ui';
import { RecoveryCard } from './AuthShell';

function PasswordField({
  id,
  label,
  value,
  onChange,
}: {
  id: string;
  label: string;
  value: string;
  onChange: (value: string) => void;
}) {
  const [shown, setShown] = useState(false);
  return (
    <div className="space-y-1.5">
      <Label htmlFor={id}>{label}</Label>
      <div className="relative">
        <Input
          id={id}
          type={shown ? 'text' : 'password'}
          autoComplete="new-password"
          className="pr-10"
          value={value}
          onChange={(e) => onChange(e.target.value)}
        />
        <button
          type="button"
          className="absolute inset-y-0 right-0 flex items-center px-3 text-muted-foreground hover:text-foreground"
          aria-label={shown ? 'Hide password' : 'Show password'}
          onClick={() => setShown((v) => !v)}
        >
          {shown ? <EyeOff className="h-4 w-4" /> : <Eye className="h-4 w-4" />}
        </button>
      </div>
    </div>
  );
}

export default function ResetPasswordView() {
  const [searchParams] = useSearchParams();
  const navigate = useNavigate();
  const token = searchParams.get('token') ?? '';
  const [password, setPassword] = useState('');
  const [confirm, setConfirm] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);

  const onSubmit = async (event: FormEvent) => {
    event.preventDefault();
    setError('');
    if (!token) {
      setError('Missing reset token. Please open this page from the secure link in your email.');
      return;
    }
    if (!password) {
      setError('Please enter a new password.');
      return;
    }
    if (password !== confirm) {
      setError('Passwords do not match.');
      return;
    }
    setBusy(true);
    try {
      const reply = await session.resetPassword(token, password);
      if (reply?.success === false) {
        // A refused reset (an expired link, say) must not look like a success.
        const text = pick<unknown>(reply, 'message.message', 'message', 'error.message');
        setError(typeof text === 'string' && text ? text : 'Failed to reset password');
        return;
      }
      const text = pick<unknown>(reply, 'message.message');
      toast({
        title: 'Password reset',
        description: typeof text === 'string' && text ? text : 'Your password has been updated. You can now sign in.',
      });
      navigate('/login');
    } catch (caught) {
      console.error('Reset password error', caught);
      setError(errorMessage(caught, 'Failed to reset password'));
    } finally {
      setBusy(false);
    }
  };

  return (
    <RecoveryCard title="Set a new password" description="Enter a new password for your account.">
      <form className="space-y-4" onSubmit={onSubmit} noValidate>
        {error ? (
          <p role="alert" className="text-sm text-destructive">
            {error}
          </p>
        ) : null}
        <PasswordField id="reset-password" label="New password" value={password} onChange={setPassword} />
        <PasswordField id="reset-confirm" label="Confirm password" value={confirm} onChange={setConfirm} />
        <Button type="submit" className="w-full" disabled={busy}>
          {busy ? <Spinner /> : null}
          {busy ? 'Resetting...' : 'Reset password'}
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
