// One credit note: its parties, the invoice it reduces, the reason, the lines and the reduction
// with its VAT; the PDF, and a void (the only change a credit note takes).
import { useState } from 'react';
import { useNavigate, useParams } from 'react-router';
import { ArrowLeft, Download } from 'lucide-react';
import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardHeader, CardTitle, Field, FormDialog, Textarea } from '@/core/ui';
import { DataTable } from '@/core/ui/DataTable';
import { Badge, ErrorBanner } from '@/core/ui/Feedback';
import { creditNotesApi, type CreditNote } from './api';
import { downloadCreditNotePdf } from './creditNoteActions';

type Line = CreditNote['lines'][number];

export default function CreditNoteDetailsView() {
  const navigate = useNavigate();
  const { creditNoteId = '' } = useParams();
  const { portfolioId, requireId } = usePortfolioScope();
  const loaded = useResource(
    portfolioId === undefined || !creditNoteId ? null : () => creditNotesApi.get(portfolioId, creditNoteId),
    [portfolioId, creditNoteId],
    { errorMessage: 'Failed to load credit note' },
  );
  const [voiding, setVoiding] = useState(false);
  const [reason, setReason] = useState('');
  const voidNote = useMutation(
    (note: CreditNote) => creditNotesApi.void(requireId(), note.id, { reason, version: note.version }),
    [requireId, reason],
    { errorMessage: 'Failed to void credit note' },
  );
  const note = loaded.data;
  if (portfolioId === undefined) return null;
  if (loaded.loading && !note) return <p className="text-muted-foreground">Loading credit note...</p>;
  if (!note) {
    return (
      <div className="space-y-4">
        <ErrorBanner message={loaded.error} />
        <p>Credit note not found</p>
        <Button variant="outline" onClick={() => navigate('/billing/credit-notes')}>
          Back to Credit Notes
        </Button>
      </div>
    );
  }
  const money = (amount: string) => formatMoney(amount, note.currency);
  const recipient = note.client_company || note.client_name || '—';
  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div className="flex items-center gap-3">
          <Button variant="ghost" size="icon" aria-label="Back to Credit Notes" onClick={() => navigate('/billing/credit-notes')}>
            <ArrowLeft className="h-4 w-4" aria-hidden="true" />
          </Button>
          <div>
            <h1 className="flex items-center gap-2 text-2xl font-semibold">
              Credit Note {note.credit_number}
              <Badge tone={note.status === 'void' ? 'neutral' : 'success'}>{note.status === 'void' ? 'Void' : 'Issued'}</Badge>
            </h1>
            <p className="text-sm text-muted-foreground">Against invoice {note.invoice_number}</p>
          </div>
        </div>
        <div className="flex flex-wrap gap-2">
          <Button variant="outline" onClick={() => void downloadCreditNotePdf(portfolioId, note)}>
            <Download className="h-4 w-4" aria-hidden="true" /> Download PDF
          </Button>
          <Button variant="outline" onClick={() => navigate(`/invoice/${note.invoice_id}`)}>
            View invoice
          </Button>
          {note.status !== 'void' && note.excess_to !== 'refund' ? (
            <Button
              variant="destructive"
              onClick={() => {
                setReason('');
                voidNote.reset();
                setVoiding(true);
              }}
            >
              Void
            </Button>
          ) : null}
        </div>
      </div>
      <div className="grid gap-6 lg:grid-cols-2">
        <Card>
          <CardHeader>
            <CardTitle>Credit note</CardTitle>
          </CardHeader>
          <CardContent>
            <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 text-sm">
              <dt className="text-muted-foreground">Number</dt>
              <dd>{note.credit_number}</dd>
              <dt className="text-muted-foreground">Date</dt>
              <dd>{formatDate(note.credit_date)}</dd>
              <dt className="text-muted-foreground">Original invoice</dt>
              <dd>
                {note.invoice_number} of {formatDate(note.invoice_date)}
              </dd>
              <dt className="text-muted-foreground">Reason</dt>
              <dd className="whitespace-pre-line">{note.reason}</dd>
              {note.status === 'void' ? (
                <>
                  <dt className="text-muted-foreground">Voided</dt>
                  <dd>
                    {formatDate(note.void_date)}: {note.void_reason}
                  </dd>
                </>
              ) : null}
            </dl>
          </CardContent>
        </Card>
        <Card>
          <CardHeader>
            <CardTitle>Credited to</CardTitle>
          </CardHeader>
          <CardContent className="space-y-1 text-sm">
            <p className="font-medium">{recipient}</p>
            {note.client_company && note.client_name ? <p>{note.client_name}</p> : null}
            {note.client_address ? <p className="whitespace-pre-line">{note.client_address}</p> : null}
            {note.client_tax_number ? <p>VAT number: {note.client_tax_number}</p> : null}
          </CardContent>
        </Card>
      </div>
      <Card>
        <CardHeader>
          <CardTitle>Lines credited</CardTitle>
        </CardHeader>
        <CardContent className="space-y-4">
          <DataTable<Line>
            label="Lines credited"
            rows={note.lines}
            rowKey={(l) => l.id}
            empty="No lines"
            columns={[
              { header: 'Description', cell: (l) => l.description },
              { header: 'Qty', cell: (l) => (l.quantity > 0 ? l.quantity : '—') },
              { header: 'Excl. VAT', cell: (l) => money(l.net_amount) },
              { header: 'VAT %', cell: (l) => l.vat_rate },
              { header: 'VAT', cell: (l) => money(l.vat_amount) },
              { header: 'Total', cell: (l) => money(l.total_amount) },
            ]}
          />
          <dl className="ml-auto grid max-w-sm grid-cols-[1fr_auto] gap-x-4 gap-y-1 text-sm">
            <dt>Reduction excl. VAT</dt>
            <dd className="text-right">{money(note.net_amount)}</dd>
            <dt>VAT credited</dt>
            <dd className="text-right">{money(note.vat_amount)}</dd>
            <dt className="font-semibold">Total credit</dt>
            <dd className="text-right font-semibold">{money(note.total_amount)}</dd>
            {Number(note.excess_amount) > 0 ? (
              <>
                <dt>Off the invoice balance</dt>
                <dd className="text-right">{money(note.applied_amount)}</dd>
                <dt>{note.excess_to === 'refund' ? 'Refunded' : 'Held as client credit'}</dt>
                <dd className="text-right">{money(note.excess_amount)}</dd>
              </>
            ) : null}
          </dl>
        </CardContent>
      </Card>
      <FormDialog
        open={voiding}
        title={`Void credit note ${note.credit_number}?`}
        description="Its entry is reversed and the invoice's balance is restored. The credit note stays, marked void."
        busy={voidNote.pending}
        error={voidNote.error}
        submitLabel={voidNote.pending ? 'Voiding…' : 'Void credit note'}
        submitDisabled={!reason.trim()}
        onClose={() => setVoiding(false)}
        onSubmit={async () => {
          const result = await voidNote.run(note);
          if (!result.ok) return;
          setVoiding(false);
          loaded.reload();
        }}
      >
        <Field label="Reason" htmlFor="void-reason">
          <Textarea id="void-reason" rows={2} value={reason} onChange={(e) => setReason(e.target.value)} />
        </Field>
      </FormDialog>
    </div>
  );
}
