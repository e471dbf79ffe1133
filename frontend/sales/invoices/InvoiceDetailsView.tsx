import { useEffect, useState } from 'react';
import { useNavigate, useParams } from 'react-router';
import { ArrowLeft, Download, Pencil, Send, Link2, ReceiptText } from 'lucide-react';
import { fieldErrors, isStaleVersion } from '@/core/api';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { useResource } from '@/core/lib/useResource';
import { Button } from '@/core/ui';
import { Badge, ErrorBanner, FieldMessages, SuccessBanner } from '@/core/ui/Feedback';
import { invoicesApi } from './api';
import { downloadInvoicePdf } from './invoiceActions';
import { editFormFrom, editProblems, updateBody, type EditForm } from './invoiceForms';
import InvoiceEditForm from './InvoiceEditForm';
import InvoiceReadCards from './InvoiceReadCards';
import { capitalise, isPaid, portfolioCurrency } from './invoiceRules';
import PaymentsCard from './PaymentsCard';
import InvoiceRemindersCard from '@/sales/reminders/InvoiceRemindersCard';
import { copyShareLink, shareLinkApi } from '@/sales/sharing/shareLink';
import TransactionsCard from './TransactionsCard';
import CreditNoteDialog from '@/sales/creditNotes/CreditNoteDialog';
import InvoiceCreditNotesCard from '@/sales/creditNotes/InvoiceCreditNotesCard';
import { Permitted } from '@/core/permissions/PermissionState';

export default function InvoiceDetailsView() {
  const navigate = useNavigate();
  const { invoiceId = '' } = useParams();
  const { portfolio: currentPortfolio, portfolioId, requireId } = usePortfolioScope();
  const loaded = useResource(
    portfolioId === undefined || !invoiceId ? null : () => invoicesApi.get(portfolioId, invoiceId),
    [portfolioId, invoiceId],
    {
      errorMessage: 'Failed to fetch invoice',
    },
  );
  const invoice = loaded.data;
  const [editing, setEditing] = useState(false);
  const [form, setForm] = useState<EditForm | null>(null);
  const [problem, setProblem] = useState<string | null>(null);
  const [sent, setSent] = useState<string | null>(null);
  const [refused, setRefused] = useState<Record<string, string>>({});
  // Saved elsewhere since this copy was loaded: the form keeps what the user typed.
  const [stale, setStale] = useState(false);
  const [crediting, setCrediting] = useState(false);

  useEffect(() => {
    if (invoice) setForm(editFormFrom(invoice));
  }, [invoice]);
  useEffect(() => {
    if (!sent) return;
    const timer = setTimeout(() => setSent(null), 3000);
    return () => clearTimeout(timer);
  }, [sent]);

  const paid = isPaid(invoice?.stored_status ?? invoice?.status);
  const saving = useMutation(
    (current: EditForm, version?: number) => invoicesApi.update(requireId(), invoiceId, updateBody(current, paid, version)),
    [requireId, invoiceId],
    { errorMessage: 'Failed to update invoice' },
  );
  const sending = useMutation(() => invoicesApi.resend(requireId(), invoiceId), [requireId, invoiceId], {
    errorMessage: 'Failed to send invoice',
  });

  const save = async () => {
    if (!form) return;
    const found = paid ? null : editProblems(form);
    setProblem(found);
    if (found) return;
    const result = await saving.run(form, invoice?.version);
    setRefused(result.ok ? {} : fieldErrors(result.error));
    setStale(!result.ok && isStaleVersion(result.error));
    if (!result.ok) return;
    const updated = result.value;
    loaded.setData(() => updated);
    setEditing(false);
    loaded.reload();
  };
  const send = async () => {
    const result = await sending.run();
    if (!result.ok) return;
    loaded.reload();
    setSent(result.value);
  };

  if (portfolioId === undefined) return null;
  if (loaded.loading && !invoice) return <p className="text-muted-foreground">Loading invoice...</p>;
  if (!invoice || !form) {
    return (
      <div className="space-y-4">
        <ErrorBanner message={loaded.error} />
        <p>Invoice not found</p>
        <Button variant="outline" onClick={() => navigate('/billing')}>
          Back to Billing
        </Button>
      </div>
    );
  }

  const currency = invoice.currency || portfolioCurrency(currentPortfolio);
  const draft = String(invoice.stored_status ?? invoice.status).toLowerCase() === 'draft';
  const voided = String(invoice.stored_status ?? invoice.status).toLowerCase() === 'void';
  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div className="flex items-center gap-3">
          <Button variant="ghost" size="icon" aria-label="Back to Billing" onClick={() => navigate('/billing')}>
            <ArrowLeft className="h-4 w-4" aria-hidden="true" />
          </Button>
          <div>
            <h1 className="flex items-center gap-2 text-2xl font-semibold">
              {editing ? form.invoice_number : invoice.invoice_number}
              <Badge tone={paid ? 'success' : 'neutral'}>{capitalise(invoice.status)}</Badge>
            </h1>
            <p className="text-sm text-muted-foreground">Invoice Details &amp; Management</p>
          </div>
        </div>
        <div className="flex flex-wrap gap-2">
          {editing ? (
            <>
              <Button
                variant="outline"
                onClick={() => {
                  setForm(editFormFrom(invoice));
                  setProblem(null);
                  saving.reset();
                  setEditing(false);
                }}
              >
                Cancel
              </Button>
              <Button disabled={saving.pending} onClick={() => void save()}>
                {saving.pending ? 'Saving...' : 'Save Changes'}
              </Button>
            </>
          ) : (
            <>
              <Button variant="outline" onClick={() => void downloadInvoicePdf(portfolioId, invoice)}>
                <Download className="h-4 w-4" aria-hidden="true" /> Download PDF
              </Button>
              <Button
                variant="outline"
                disabled={draft}
                title={draft ? 'A draft has no link to share' : undefined}
                onClick={() => void copyShareLink(() => shareLinkApi.invoice(portfolioId, invoice.id))}
              >
                <Link2 className="h-4 w-4" aria-hidden="true" /> Copy link
              </Button>
              <Permitted permission="Invoice.send">
                <Button
                  variant="outline"
                  disabled={sending.pending || draft}
                  title={draft ? 'Convert invoice from Draft (edit & change status) before sending' : undefined}
                  onClick={() => void send()}
                >
                  <Send className="h-4 w-4" aria-hidden="true" />{' '}
                  {sending.pending ? 'Sending...' : draft ? 'Draft - Cannot Send' : 'Send Invoice'}
                </Button>
              </Permitted>
              <Permitted permission="CreditNote.create">
                <Button
                  variant="outline"
                  disabled={draft || voided}
                  title={draft ? 'A draft is edited, not credited' : undefined}
                  onClick={() => setCrediting(true)}
                >
                  <ReceiptText className="h-4 w-4" aria-hidden="true" /> Credit note
                </Button>
              </Permitted>
              <Permitted permission="Invoice.update">
                <Button onClick={() => setEditing(true)}>
                  <Pencil className="h-4 w-4" aria-hidden="true" /> Edit Invoice
                </Button>
              </Permitted>
            </>
          )}
        </div>
      </div>
      {draft && !editing ? (
        <p className="text-sm text-muted-foreground">Convert invoice from Draft (edit &amp; change status) before sending</p>
      ) : null}
      <SuccessBanner message={sent} />
      <ErrorBanner message={sending.error} />
      <ErrorBanner message={problem} />
      {stale && saving.error ? (
        <div className="flex flex-wrap items-center gap-3">
          <ErrorBanner message={saving.error} />
          <Button
            variant="outline"
            onClick={() => {
              setStale(false);
              saving.reset();
              loaded.reload();
            }}
          >
            Reload
          </Button>
        </div>
      ) : (
        <ErrorBanner message={saving.error ? `Failed to update invoice: ${saving.error}` : null} />
      )}
      <FieldMessages errors={saving.error ? refused : {}} />
      {editing && paid ? (
        <p className="text-sm text-muted-foreground">This invoice is paid: only its notes and terms can change.</p>
      ) : null}

      <div className="grid gap-6 xl:grid-cols-3">
        <div className="space-y-6 xl:col-span-2">
          {editing ? (
            <InvoiceEditForm portfolioId={portfolioId} form={form} locked={paid} onChange={setForm} />
          ) : (
            <InvoiceReadCards invoice={invoice} currency={currency} />
          )}
          <InvoiceCreditNotesCard notes={invoice.credit_notes ?? []} currency={currency} />
          <TransactionsCard portfolioId={portfolioId} invoiceId={invoiceId} currency={currency} />
          <InvoiceRemindersCard portfolioId={portfolioId} invoiceId={invoiceId} />
        </div>
        <PaymentsCard portfolioId={portfolioId} invoice={invoice} currency={currency} onChanged={loaded.reload} />
      </div>
      <CreditNoteDialog
        portfolioId={portfolioId}
        invoiceId={invoiceId}
        currency={currency}
        open={crediting}
        onClose={() => setCrediting(false)}
        onIssued={(note) => {
          setCrediting(false);
          setSent(`Credit note ${note.credit_number} issued`);
          loaded.reload();
        }}
      />
    </div>
  );
}
