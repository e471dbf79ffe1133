import type { ReactNode } from 'react';
import { Button } from './Button';
import { Dialog } from './Dialog';
import { ErrorBanner } from './Feedback';

/**
 * A dialog holding one form: its fields, the error of the last attempt, "Cancel" and the submit
 * button. It cannot be closed while `busy`, so a reply never lands in a dialog that is gone.
 */
export function FormDialog({
  open,
  title,
  description,
  busy,
  error,
  submitLabel,
  submitDisabled = false,
  onClose,
  onSubmit,
  children,
}: {
  open: boolean;
  title: ReactNode;
  description?: ReactNode;
  busy: boolean;
  error?: ReactNode;
  submitLabel: ReactNode;
  submitDisabled?: boolean;
  onClose: () => void;
  onSubmit: () => void | Promise<void>;
  children: ReactNode;
}) {
  return (
    <Dialog open={open} onOpenChange={(next) => (!next && !busy ? onClose() : undefined)} title={title} description={description}>
      <form
        noValidate
        className="space-y-4"
        onSubmit={(event) => {
          event.preventDefault();
          void onSubmit();
        }}
      >
        {children}
        <ErrorBanner message={error} />
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={onClose} disabled={busy}>
            Cancel
          </Button>
          <Button type="submit" disabled={busy || submitDisabled}>
            {submitLabel}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
