import { useState, type ReactNode } from 'react';
import { errorMessage } from '@/core/api';
import { saveFile } from '@/core/lib/files';
import { toast } from '@/core/lib/toast';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { documentApis, type DocumentKind } from '../documentationApi';

type Id = string | number;

/**
 * Send, PDF, e-mail and delete for one kind of record, each with its toast. One action per row at a
 * time (`busyId`); deleting asks first through the returned `confirm` dialog.
 */
export function useDocumentActions(kind: DocumentKind, portfolioId: Id | undefined, reload: () => void) {
  const api = documentApis[kind];
  const [busyId, setBusyId] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<Id | null>(null);
  const [removing, setRemoving] = useState(false);

  const run = async (id: Id, work: (portfolio: Id) => Promise<void>, failure: string) => {
    if (portfolioId === undefined) return;
    setBusyId(String(id));
    try {
      await work(portfolioId);
    } catch (error) {
      toast({ title: failure, description: errorMessage(error, ''), variant: 'destructive' });
    } finally {
      setBusyId(null);
    }
  };

  const send = (id: Id) =>
    run(
      id,
      async (portfolio) => {
        await api.send(portfolio, id);
        toast({ title: 'Acknowledgment link sent' });
        reload();
      },
      'Send failed',
    );
  const download = (id: Id) =>
    run(id, async (portfolio) => saveFile(`${kind}-${id}.pdf`, await api.pdf(portfolio, id)), 'PDF download failed');
  const email = (id: Id) =>
    run(
      id,
      async (portfolio) => {
        await api.emailPdf(portfolio, id);
        toast({ title: 'PDF emailed' });
      },
      'Email failed',
    );

  const remove = async () => {
    if (deleting === null || portfolioId === undefined) return;
    setRemoving(true);
    try {
      await api.remove(portfolioId, deleting);
      toast({ title: 'Deleted' });
      reload();
    } catch (error) {
      toast({ title: 'Delete failed', description: errorMessage(error, ''), variant: 'destructive' });
    } finally {
      setRemoving(false);
      setDeleting(null);
    }
  };

  const confirm: ReactNode = (
    <ConfirmDialog
      open={deleting !== null}
      title={`Delete this ${kind}?`}
      text=""
      busy={removing}
      onConfirm={remove}
      onCancel={() => setDeleting(null)}
    />
  );

  return { busyId, send, download, email, askDelete: setDeleting, confirm };
}
