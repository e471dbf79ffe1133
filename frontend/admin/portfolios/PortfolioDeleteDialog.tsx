import { useState } from 'react';
import { Button, Dialog, Input } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';

/** Deletion asks the user to type "delete"; the host runs the deletion and reports failures here. */
export default function PortfolioDeleteDialog({
  open,
  busy,
  error,
  onCancel,
  onConfirm,
}: {
  open: boolean;
  busy: boolean;
  error: string | null;
  onCancel: () => void;
  onConfirm: () => void;
}) {
  const [typed, setTyped] = useState('');
  const confirmed = typed.trim().toLowerCase() === 'delete';
  const cancel = () => {
    setTyped('');
    onCancel();
  };
  return (
    <Dialog open={open} onOpenChange={(next) => (!next && !busy ? cancel() : undefined)} title="Delete portfolio">
      <div className="space-y-4">
        <p className="text-sm">
          This action is permanent. To confirm, type <strong>delete</strong> below.
        </p>
        <Input
          aria-label="Type delete to confirm"
          placeholder="Type delete to confirm"
          value={typed}
          onChange={(event) => setTyped(event.target.value)}
          autoFocus
        />
        <ErrorBanner message={error} />
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={cancel} disabled={busy}>
            Cancel
          </Button>
          <Button
            variant="destructive"
            disabled={!confirmed || busy}
            onClick={() => {
              onConfirm();
            }}
          >
            {busy ? 'Deleting…' : 'Delete'}
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
