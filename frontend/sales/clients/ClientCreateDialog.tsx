import { ClientFormDialog } from './ClientFormDialog';
import type { Client } from './clientRules';

/** Adds a client to the current portfolio; `onAdd` gets the stored record. */
export default function ClientCreateDialog({
  open,
  onClose,
  onAdd,
}: {
  open: boolean;
  onClose: () => void;
  onAdd: (client: Client) => void;
}) {
  return <ClientFormDialog mode="create" open={open} onClose={onClose} onAdd={onAdd} />;
}
