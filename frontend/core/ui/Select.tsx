import { forwardRef, type SelectHTMLAttributes } from 'react';
import { cn } from './cn';

/** A native drop-down list in the field style (keyboard and screen-reader friendly as it is). */
export const Select = forwardRef<HTMLSelectElement, SelectHTMLAttributes<HTMLSelectElement>>(function Select(
  { className, ...props },
  ref,
) {
  return (
    <select
      ref={ref}
      className={cn('h-10 w-full rounded-md border border-border bg-background px-3 text-sm', 'disabled:opacity-50', className)}
      {...props}
    />
  );
});
