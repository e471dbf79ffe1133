import { Bell, CheckCircle2, Download, ExternalLink, MoreHorizontal, Pencil, Trash2 } from 'lucide-react';
import { Button } from '@/core/ui';
import { Menu, MenuContent, MenuItem, MenuTrigger } from '@/core/ui/Menu';
import { isIssued, isPaid, isVoid, publicPaymentPath, type Invoice } from './invoiceRules';
import { Permitted } from '@/core/permissions/PermissionState';

export interface RowActions {
  open: (invoice: Invoice) => void;
  download: (invoice: Invoice) => void;
  remind: (invoice: Invoice) => void;
  markPaid: (invoice: Invoice) => void;
  remove: (invoice: Invoice) => void;
}

/** The row's menu; its clicks never select the row. */
export default function InvoiceRowMenu({ invoice, actions }: { invoice: Invoice; actions: RowActions }) {
  const paid = isPaid(invoice.stored_status ?? invoice.status);
  return (
    <div onClick={(event) => event.stopPropagation()} onKeyDown={(event) => event.stopPropagation()}>
      <Menu>
        <MenuTrigger asChild>
          <Button variant="ghost" size="icon" aria-label={`Actions for ${invoice.invoice_number ?? invoice.id}`}>
            <MoreHorizontal className="h-4 w-4" aria-hidden="true" />
          </Button>
        </MenuTrigger>
        <MenuContent>
          <MenuItem onSelect={() => actions.open(invoice)}>
            <Pencil className="h-4 w-4" aria-hidden="true" /> View/Edit Invoice
          </MenuItem>
          <MenuItem
            disabled={!invoice.public_token}
            onSelect={() => {
              if (invoice.public_token) window.open(publicPaymentPath(invoice.public_token), '_blank', 'noopener');
            }}
          >
            <ExternalLink className="h-4 w-4" aria-hidden="true" /> View as Client
          </MenuItem>
          <MenuItem onSelect={() => actions.download(invoice)}>
            <Download className="h-4 w-4" aria-hidden="true" /> Download PDF
          </MenuItem>
          <Permitted permission="Invoice.send">
            <MenuItem disabled={paid} onSelect={() => actions.remind(invoice)}>
              <Bell className="h-4 w-4" aria-hidden="true" /> Send Reminder
            </MenuItem>
          </Permitted>
          <Permitted permission="Invoice.update">
            <MenuItem disabled={paid} onSelect={() => actions.markPaid(invoice)}>
              <CheckCircle2 className="h-4 w-4" aria-hidden="true" /> Mark as Paid
            </MenuItem>
          </Permitted>
          <Permitted permission="Invoice.delete">
            <MenuItem className="text-destructive" disabled={paid || isVoid(invoice)} onSelect={() => actions.remove(invoice)}>
              <Trash2 className="h-4 w-4" aria-hidden="true" /> {isIssued(invoice) ? 'Void Invoice' : 'Delete Invoice'}
            </MenuItem>
          </Permitted>
        </MenuContent>
      </Menu>
    </div>
  );
}
