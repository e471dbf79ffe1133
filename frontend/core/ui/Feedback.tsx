import type { HTMLAttributes, ReactNode } from 'react';
import { cn } from './cn';

/** A red banner for a failure the user should read. Renders nothing without a message. */
export function ErrorBanner({
  message,
  className,
  onRetry,
}: {
  message?: ReactNode;
  className?: string;
  /** Offered beside the message when the failed load can simply be asked again. */
  onRetry?: () => void;
}) {
  if (!message) return null;
  return (
    <div
      role="alert"
      className={cn(
        'flex flex-wrap items-center justify-between gap-2 rounded-md border border-destructive/40 bg-destructive/10 px-3 py-2 text-sm text-destructive',
        className,
      )}
    >
      <span>{message}</span>
      {onRetry ? (
        <button type="button" className="rounded-md border border-destructive/40 px-2 py-1 font-medium" onClick={onRetry}>
          Retry
        </button>
      ) : null}
    </div>
  );
}

/** The service's messages for refused fields that the form does not show beside a control. */
export function FieldMessages({ errors }: { errors: Record<string, string> }) {
  const messages = Object.values(errors).filter(Boolean);
  if (messages.length === 0) return null;
  return (
    <ul className="list-disc space-y-1 pl-5 text-sm text-destructive">
      {messages.map((message) => (
        <li key={message}>{message}</li>
      ))}
    </ul>
  );
}

/** A green line for a completed action. */
export function SuccessBanner({ message, className }: { message?: ReactNode; className?: string }) {
  if (!message) return null;
  return (
    <div
      role="status"
      className={cn('rounded-md border border-success/40 bg-success/10 px-3 py-2 text-sm text-success', className)}
    >
      {message}
    </div>
  );
}

/** A grey block standing in for content that is still loading. */
export function Skeleton({ className, ...props }: HTMLAttributes<HTMLDivElement>) {
  return <div aria-hidden="true" className={cn('animate-pulse rounded-md bg-muted', className)} {...props} />;
}

export function Badge({
  children,
  tone = 'neutral',
  className,
}: {
  children: ReactNode;
  tone?: 'neutral' | 'success' | 'muted' | 'primary';
  className?: string;
}) {
  const tones = {
    neutral: 'border-border bg-background',
    success: 'border-success/30 bg-success/10 text-success',
    // Grey text on the grey badge stays above 4.5:1 in both themes.
    muted: 'border-border bg-muted text-foreground/80',
    primary: 'border-primary/30 bg-primary/10 text-primary',
  };
  return (
    <span className={cn('inline-flex items-center rounded-full border px-2 py-0.5 text-xs font-medium', tones[tone], className)}>
      {children}
    </span>
  );
}
