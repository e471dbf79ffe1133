import { useEffect, useRef, useState } from 'react';
import { apiClient, errorMessage } from '@/core/api';
import { Button, Dialog, Field, Input } from '@/core/ui';
import { ErrorBanner, SuccessBanner } from '@/core/ui/Feedback';
import { isSuccess, readGroup, type ServiceGroup } from './catalogueRules';

const CLOSE_DELAY_MS = 800;

/** "New Service Group" (no `group`) or "Edit Category" (with one). */
export default function ServiceGroupDialog({
  portfolioId,
  group,
  open,
  onClose,
  onCreated,
  onUpdated,
  onError,
}: {
  portfolioId: string | number;
  group: ServiceGroup | null;
  open: boolean;
  onClose: () => void;
  /** The new group, or undefined when the reply lacks it (the host reloads). */
  onCreated: (group: ServiceGroup | undefined) => void;
  onUpdated: (group: ServiceGroup) => void;
  /** Errors also go to the page banner. */
  onError: (message: string) => void;
}) {
  const editing = group !== null;
  const [name, setName] = useState('');
  const [description, setDescription] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [success, setSuccess] = useState<string | null>(null);
  const closeTimer = useRef<ReturnType<typeof setTimeout>>(undefined);

  useEffect(() => {
    if (!open) return;
    setName(group?.name ?? '');
    setDescription(group?.description ?? '');
    setError(null);
    setSuccess(null);
  }, [open, group]);

  useEffect(() => () => clearTimeout(closeTimer.current), []);

  const fail = (message: string) => {
    setError(message);
    onError(message);
  };

  const submit = async () => {
    setBusy(true);
    setError(null);
    const body = { name: name.trim(), description: description.trim() };
    try {
      if (editing) {
        const wrapped = await apiClient.updateProductCategory(portfolioId, group.id, body);
        if (!isSuccess(wrapped)) return fail('Failed to update category');
        onUpdated({ ...group, ...body });
        onClose();
      } else {
        const wrapped = await apiClient.createProductCategory(portfolioId, body);
        if (!isSuccess(wrapped)) return fail('Failed to create category');
        onCreated(readGroup(wrapped));
        setSuccess('Category created');
        setName('');
        setDescription('');
        closeTimer.current = setTimeout(onClose, CLOSE_DELAY_MS);
      }
    } catch (caught) {
      fail(errorMessage(caught, editing ? 'Error updating category' : 'Error creating category'));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog open={open} onOpenChange={(next) => (!next && !busy ? onClose() : undefined)} title={editing ? 'Edit Category' : 'New Service Group'}>
      <form
        className="space-y-4"
        onSubmit={(event) => {
          event.preventDefault();
          if (name.trim()) void submit();
        }}
      >
        <Field label="Name" htmlFor="group-name">
          <Input id="group-name" placeholder="e.g. Services" value={name} onChange={(event) => setName(event.target.value)} />
        </Field>
        <Field label="Description" htmlFor="group-description">
          <Input id="group-description" placeholder="Optional description" value={description} onChange={(event) => setDescription(event.target.value)} />
        </Field>
        <SuccessBanner message={success} />
        {!success ? <ErrorBanner message={error} /> : null}
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={onClose} disabled={busy}>
            Cancel
          </Button>
          <Button type="submit" disabled={busy || !name.trim()}>
            {editing ? (busy ? 'Saving...' : 'Save') : busy ? 'Creating...' : 'Create'}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
