import { ClientFormDialog } from './ClientFormDialog';
import type { Client } from './clientRules';

/** Edits one client; `onUpdate` gets the client merged with the saved fields. */
export default function ClientEditDialog({
  client,
  open,
  onClose,
  onUpdate,
}: {
  client: Client;
  open: boolean;
  onClose: () => void;
  onUpdate: (client: Client) => void;
}) {
  return <ClientFormDialog mode="edit" client={client} open={open} onClose={onClose} onUpdate={onUpdate} />;
}
