import { useEffect, useState } from 'react';
import { errorMessage, requireSuccess } from '@/core/api';
import { useMutation } from '@/core/lib/useMutation';
import { Button, Dialog, Field, Input } from '@/core/ui';
import { ErrorBanner, SuccessBanner } from '@/core/ui/Feedback';
import { catalogueApi, readGroup, type GroupBody } from './api';
import type { ServiceGroup } from './catalogueRules';
import { useDelayedClose } from './useDelayedClose';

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
  const [success, setSuccess] = useState<string | null>(null);
  const closeLater = useDelayedClose(open, onClose);
  const saving = useMutation(
    async (body: GroupBody) =>
      editing
        ? requireSuccess(await catalogueApi.groups.update(portfolioId, group.id, body), 'Failed to update category')
        : requireSuccess(await catalogueApi.groups.create(portfolioId, body), 'Failed to create category'),
    [portfolioId],
    { errorMessage: editing ? 'Error updating category' : 'Error creating category' },
  );
  const busy = saving.pending;
  const { reset } = saving;

  useEffect(() => {
    if (!open) return;
    setName(group?.name ?? '');
    setDescription(group?.description ?? '');
    reset();
    setSuccess(null);
  }, [open, group, reset]);

  const submit = async () => {
    const body = { name: name.trim(), description: description.trim() };
    const result = await saving.run(body);
    if (!result.ok) {
      if (result.error !== undefined)
        onError(errorMessage(result.error, editing ? 'Error updating category' : 'Error creating category'));
      return;
    }
    if (editing) {
      onUpdated({ ...group, ...body });
      onClose();
      return;
    }
    onCreated(readGroup(result.value));
    setSuccess('Category created');
    setName('');
    setDescription('');
    closeLater();
  };

  return (
    <Dialog
      open={open}
      onOpenChange={(next) => (!next && !busy ? onClose() : undefined)}
      title={editing ? 'Edit Category' : 'New Service Group'}
    >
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
          <Input
            id="group-description"
            placeholder="Optional description"
            value={description}
            onChange={(event) => setDescription(event.target.value)}
          />
        </Field>
        <SuccessBanner message={success} />
        {!success ? <ErrorBanner message={saving.error} /> : null}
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
