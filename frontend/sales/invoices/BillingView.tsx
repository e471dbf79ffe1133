import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import { Download, Hash, Percent, Plus, UserPlus } from 'lucide-react';
import { errorMessage } from '@/core/api/http';
import { todayLocal } from '@/core/lib/dates';
import { saveFile, toCsv } from '@/core/lib/files';
import { formatMoney } from '@/core/lib/money';
import { toast } from '@/core/lib/toast';
import { useDebouncedValue } from '@/core/lib/useDebouncedValue';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardDescription, CardHeader, CardTitle, FilterBar } from '@/core/ui';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { ErrorBanner } from '@/core/ui/Feedback';
import ClientCreateDialog from '@/sales/clients/ClientCreateDialog';
import PayInvoicePanel from '@/sales/payments/PayInvoicePanel';
import { invoicesApi } from './api';
import BillingCharts from './BillingCharts';
import { exportRows, fetchAllInvoices } from './invoiceExport';
import { downloadInvoicePdf, sendReminder } from './invoiceActions';
import NumberingDialog from './NumberingDialog';
import { MarkPaidDialog } from './PaymentDialogs';
import InvoiceTable from './InvoiceTable';
import { isIssued, portfolioCurrency, type Invoice } from './invoiceRules';
import { Permitted } from '@/core/permissions/PermissionState';

const PER_PAGE = 20;

export default function BillingView() {
  const navigate = useNavigate();
  const { portfolio: currentPortfolio, portfolioId, requireId } = usePortfolioScope();
  const [search, setSearch] = useState('');
  const query = useDebouncedValue(search.trim(), 300);
  const [page, setPage] = useState(1);
  const [selected, setSelected] = useState<Invoice | null>(null);
  const [gatewaysWanted, setGatewaysWanted] = useState(false);
  const [adding, setAdding] = useState(false);
  const [removing, setRemoving] = useState<Invoice | null>(null);
  const [paying, setPaying] = useState<Invoice | null>(null);
  const [numbering, setNumbering] = useState(false);
  const [exporting, setExporting] = useState(false);

  useEffect(() => setPage(1), [query, portfolioId]);

  const list = useResource(
    portfolioId === undefined
      ? null
      : async () => {
          const found = await invoicesApi.list(portfolioId, { page, per_page: PER_PAGE, search: query });
          return { invoices: found.items, total: found.total };
        },
    [portfolioId, page, query],
    { errorMessage: 'Failed to fetch invoices' },
  );
  const summary = useResource(portfolioId === undefined ? null : () => invoicesApi.summary(portfolioId), [portfolioId], {
    errorMessage: 'Failed to load invoice figures',
  });
  const reload = () => {
    list.reload();
    summary.reload();
  };

  // After a load the first invoice becomes the pay panel's, without loading its gateways.
  useEffect(() => {
    setSelected(list.data?.invoices[0] ?? null);
    setGatewaysWanted(false);
  }, [list.data]);

  const removal = useMutation((invoice: Invoice) => invoicesApi.remove(requireId(), invoice.id), [requireId], {
    errorMessage: 'Failed to delete invoice',
  });
  const confirmRemoval = async () => {
    if (!removing) return;
    const result = await removal.run(removing);
    if (!result.ok) return;
    toast({ title: `Invoice ${removing.invoice_number} ${isIssued(removing) ? 'voided' : 'deleted'}` });
    setRemoving(null);
    reload();
  };

  const exportCsv = async () => {
    if (portfolioId === undefined) return;
    setExporting(true);
    try {
      const all = await fetchAllInvoices((p) => invoicesApi.list(portfolioId, { page: p, per_page: 100, search: query }));
      saveFile('invoices.csv', toCsv(exportRows(all, todayLocal())));
    } catch (error) {
      toast({ title: 'Export failed', description: errorMessage(error, 'Please try again.'), variant: 'destructive' });
    } finally {
      setExporting(false);
    }
  };

  const figures = summary.data;
  const currency = figures?.currency ?? portfolioCurrency(currentPortfolio);
  const cards: Array<[string, number | undefined]> = [
    ['Total Revenue', figures?.total_revenue],
    ['Paid This Month', figures?.paid_this_month],
    ['Outstanding', figures?.outstanding],
    ['Overdue', figures?.overdue],
  ];

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">Billing &amp; Invoicing</h1>
          <p className="text-sm text-muted-foreground">Manage invoices, payments, and billing cycles</p>
        </div>
        <div className="flex gap-2">
          <Button variant="outline" onClick={() => setNumbering(true)}>
            <Hash className="h-4 w-4" aria-hidden="true" /> Numbering
          </Button>
          <Permitted permission="Client.create">
            <Button variant="outline" onClick={() => setAdding(true)}>
              <UserPlus className="h-4 w-4" aria-hidden="true" /> Create Client
            </Button>
          </Permitted>
          <Permitted permission="Invoice.create">
            <Button onClick={() => navigate('/create-invoice')}>
              <Plus className="h-4 w-4" aria-hidden="true" /> Create Invoice
            </Button>
          </Permitted>
        </div>
      </div>

      <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-5">
        {cards.map(([label, value]) => (
          <Card key={label} className="p-4" data-testid={`figure-${label}`}>
            <p className="text-sm text-muted-foreground">{label}</p>
            <p className="mt-1 text-2xl font-semibold">{value === undefined ? '—' : formatMoney(value, currency)}</p>
          </Card>
        ))}
        <button type="button" className="text-left" onClick={() => navigate('/billing/tax')}>
          <Card className="h-full p-4 hover:bg-muted">
            <p className="flex items-center gap-2 font-medium">
              <Percent className="h-4 w-4" aria-hidden="true" /> Tax Rates
            </p>
            <p className="text-sm text-muted-foreground">Manage VAT/GST rates</p>
          </Card>
        </button>
      </div>
      <ErrorBanner message={summary.error} />

      <FilterBar search={search} onSearch={setSearch} placeholder="Search invoices..." label="Search invoices">
        <Button variant="outline" disabled={exporting} onClick={() => void exportCsv()}>
          <Download className="h-4 w-4" aria-hidden="true" /> {exporting ? 'Exporting...' : 'Export'}
        </Button>
      </FilterBar>

      <div className="grid gap-6 xl:grid-cols-3">
        <Card className="xl:col-span-2">
          <CardHeader>
            <CardTitle>Recent Invoices</CardTitle>
            <CardDescription>Click a row to load payment options. Use actions to view as client or export.</CardDescription>
          </CardHeader>
          <ErrorBanner className="mx-6 mb-4" message={list.error} />
          <InvoiceTable
            invoices={list.data?.invoices ?? []}
            total={list.data?.total ?? 0}
            loading={list.loading}
            searching={query !== ''}
            page={page}
            perPage={PER_PAGE}
            selectedId={selected?.id}
            today={todayLocal()}
            onPage={setPage}
            onSelect={(invoice) => {
              setSelected(invoice);
              setGatewaysWanted(true);
            }}
            actions={{
              open: (invoice) => navigate(`/invoice/${invoice.id}`),
              download: (invoice) => void downloadInvoicePdf(portfolioId!, invoice),
              remind: (invoice) => void sendReminder(portfolioId!, invoice).then((ok) => ok && reload()),
              markPaid: (invoice) => setPaying(invoice),
              remove: (invoice) => {
                removal.reset();
                setRemoving(invoice);
              },
            }}
          />
        </Card>
        {portfolioId !== undefined ? (
          <PayInvoicePanel portfolioId={portfolioId} invoice={selected} loadGateways={gatewaysWanted} />
        ) : null}
      </div>

      {figures ? <BillingCharts summary={figures} /> : null}

      {portfolioId !== undefined ? (
        <NumberingDialog portfolioId={portfolioId} open={numbering} onClose={() => setNumbering(false)} />
      ) : null}
      {portfolioId !== undefined ? (
        <MarkPaidDialog
          portfolioId={portfolioId}
          invoice={paying}
          onClose={() => setPaying(null)}
          onPaid={(paid) => {
            setPaying(null);
            toast({ title: 'Invoice marked as paid', description: `Payment recorded for ${paid.invoice_number}` });
            reload();
          }}
        />
      ) : null}
      <ClientCreateDialog open={adding} onClose={() => setAdding(false)} onAdd={() => undefined} />
      <ConfirmDialog
        open={removing !== null}
        title={removing && isIssued(removing) ? 'Void invoice?' : 'Delete invoice?'}
        text={
          removing && isIssued(removing)
            ? `Invoice ${removing.invoice_number ?? ''} stays on record as void, and its posting to the books is reversed.`
            : `Invoice ${removing?.invoice_number ?? ''} will be deleted permanently. This cannot be undone.`
        }
        confirmLabel={removing && isIssued(removing) ? 'Void' : 'Delete'}
        busyLabel={removing && isIssued(removing) ? 'Voiding' : undefined}
        busy={removal.pending}
        error={removal.error}
        onCancel={() => setRemoving(null)}
        onConfirm={() => void confirmRemoval()}
      />
    </div>
  );
}
