import { useState, type ReactNode } from 'react';
import { errorMessage } from '@/core/api';
import { saveFile } from '@/core/lib/files';
import { isObject } from '@/core/lib/reply';
import { Button, Dialog, Input } from '@/core/ui';
import { statementsApi, type EmailBody, type StatementKind, type StatementQuery } from './statementsApi';

const TITLES: Record<StatementKind, { dialog: string; download: string; send: string }> = {
  'balance-sheet': {
    dialog: 'Send Balance Sheet',
    download: 'Failed to download Balance Sheet PDF',
    send: 'Failed to send Balance Sheet email',
  },
  'profit-loss': {
    dialog: 'Send Profit & Loss',
    download: 'Failed to download Profit & Loss PDF',
    send: 'Failed to send Profit & Loss email',
  },
  'trial-balance': { dialog: 'Send Trial Balance', download: 'Failed to download PDF', send: 'Failed to send email' },
};

interface Props {
  kind: StatementKind;
  portfolioId: number | string;
  /** What the PDF and the e-mail cover: the as-of date or the period's ends. */
  query: StatementQuery;
  fileName: string;
  /** "As of date: …" or "Period: …" in the e-mail dialog. */
  scope: ReactNode;
  onError: (message: string | null) => void;
  /** Extra controls of the e-mail dialog (the monthly breakdown). */
  emailOptions?: ReactNode;
}

/** Print, Download PDF and Email PDF for a statement; failures are reported to the view. */
export function StatementActions({ kind, portfolioId, query, fileName, scope, onError, emailOptions }: Props) {
  const [downloading, setDownloading] = useState(false);
  const [mailing, setMailing] = useState(false);

  const download = async () => {
    setDownloading(true);
    try {
      saveFile(fileName, await statementsApi.downloadPdf(portfolioId, kind, query));
    } catch (e) {
      onError(errorMessage(e, TITLES[kind].download));
    } finally {
      setDownloading(false);
    }
  };

  return (
    <div className="flex flex-wrap gap-2 print:hidden">
      <Button variant="outline" onClick={() => window.print()}>
        Print
      </Button>
      <Button variant="outline" disabled={downloading} onClick={() => void download()}>
        {downloading ? 'Downloading…' : 'Download PDF'}
      </Button>
      <Button variant="outline" onClick={() => setMailing(true)}>
        Email PDF
      </Button>
      <EmailDialog
        open={mailing}
        onClose={() => setMailing(false)}
        title={TITLES[kind].dialog}
        scope={scope}
        options={emailOptions}
        send={async (to, name) => {
          const body: EmailBody = { to_email: to, ...(name ? { to_name: name } : {}) };
          for (const key of ['as_of_date', 'start_date', 'end_date', 'breakdown'] as const)
            if (query[key]) body[key] = query[key];
          const reply = await statementsApi.emailPdf(portfolioId, kind, body);
          if (!isObject(reply) || reply.success !== true)
            throw new Error(
              isObject(reply) && typeof reply.message === 'string' && reply.message ? reply.message : 'Failed to send email',
            );
        }}
        onError={(e) => onError(errorMessage(e, TITLES[kind].send))}
      />
    </div>
  );
}

function EmailDialog({
  open,
  onClose,
  title,
  scope,
  options,
  send,
  onError,
}: {
  open: boolean;
  onClose: () => void;
  title: string;
  scope: ReactNode;
  options?: ReactNode;
  send: (to: string, name: string) => Promise<void>;
  onError: (error: unknown) => void;
}) {
  const [to, setTo] = useState('');
  const [name, setName] = useState('');
  const [sending, setSending] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);

  const submit = async () => {
    if (!to.trim()) {
      setProblem('Please enter recipient email');
      return;
    }
    setProblem(null);
    setSending(true);
    try {
      await send(to.trim(), name.trim());
      setTo('');
      setName('');
      onClose();
    } catch (e) {
      onError(e);
      setProblem(errorMessage(e, 'Failed to send email'));
    } finally {
      setSending(false);
    }
  };

  return (
    <Dialog open={open} onOpenChange={(next) => (next ? undefined : onClose())} title={title}>
      <div className="space-y-3 text-sm">
        <label className="block space-y-1">
          <span className="font-medium">Recipient Email</span>
          <Input type="email" value={to} onChange={(e) => setTo(e.target.value)} placeholder="finance@example.co.za" />
        </label>
        <label className="block space-y-1">
          <span className="font-medium">Recipient Name (optional)</span>
          <Input value={name} onChange={(e) => setName(e.target.value)} placeholder="Board, CFO, Finance" />
        </label>
        <p className="text-muted-foreground">{scope}</p>
        {options}
        {problem ? (
          <p role="alert" className="text-destructive">
            {problem}
          </p>
        ) : null}
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={sending} onClick={() => void submit()}>
            {sending ? 'Sending…' : 'Send Email'}
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
