import { useState } from 'react';
import { errorMessage } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { toast } from '@/core/lib/toast';
import { warningsApi } from '../documentationApi';

type RecordApi = Pick<typeof warningsApi, 'create' | 'update'>;

/**
 * The save of a warning or termination dialog: the form's own check first, then create or
 * update (`editingId` set), a toast either way; only a success closes, so a failure keeps the form.
 */
export function useRecordSave({
  api,
  noun,
  editingId,
  onSaved,
  onClose,
}: {
  api: RecordApi;
  /** "Warning" or "Termination", as the success toast names it. */
  noun: string;
  editingId: string | number | undefined;
  onSaved: () => void;
  onClose: () => void;
}) {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [busy, setBusy] = useState(false);

  const save = async (problem: string | null | undefined, body: Record<string, unknown>) => {
    if (problem) return toast({ title: problem, variant: 'destructive' });
    if (portfolioId === undefined) return;
    setBusy(true);
    try {
      if (editingId !== undefined) await api.update(portfolioId, editingId, body);
      else await api.create(portfolioId, body);
      toast({ title: `${noun} ${editingId !== undefined ? 'updated' : 'created'}` });
      onSaved();
      onClose();
    } catch (error) {
      toast({
        title: editingId !== undefined ? 'Update failed' : 'Create failed',
        description: errorMessage(error, ''),
        variant: 'destructive',
      });
    } finally {
      setBusy(false);
    }
  };
  return { busy, save };
}
