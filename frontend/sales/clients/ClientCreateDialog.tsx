import { ClientFormDialog } from './ClientFormDialog';
import type { Client } from './clientRules';

/** Adds a client to the current portfolio; `onAdd` gets the new record (undefined when the reply lacks it). */
export default function ClientCreateDialog({
  open,
  onClose,
  onAdd,
}: {
  open: boolean;
  onClose: () => void;
  onAdd: (client: Client | undefined) => void;
}) {
  return <ClientFormDialog mode="create" open={open} onClose={onClose} onAdd={onAdd} />;
}
