import { Button, Spinner } from '@/core/ui';
import type { Payslip } from './payslipRules';

/** "Open Payslip", "PDF" and "Send" of one row. */
export function PayslipRowActions({
  row,
  onOpen,
  actions,
}: {
  row: Payslip;
  onOpen: () => void;
  actions: {
    download: (row: Payslip) => void;
    send: (row: Payslip) => void;
    downloading: string | null;
    sending: string | null;
  };
}) {
  const id = String(row.id);
  return (
    <div className="flex flex-wrap gap-2">
      <Button size="sm" variant="outline" onClick={onOpen}>
        Open Payslip
      </Button>
      <Button size="sm" variant="outline" onClick={() => actions.download(row)} disabled={actions.downloading === id}>
        {actions.downloading === id ? <Spinner className="h-4 w-4" /> : null}
        PDF
      </Button>
      <Button size="sm" variant="outline" onClick={() => actions.send(row)} disabled={actions.sending === id}>
        {actions.sending === id ? <Spinner className="h-4 w-4" /> : null}
        {row.sent_at ? 'Resend' : 'Send'}
      </Button>
      {row.sent_at ? (
        <span className="self-center text-xs text-muted-foreground">Sent {String(row.sent_at).slice(0, 10)}</span>
      ) : null}
    </div>
  );
}
