import { useEffect, useState, type KeyboardEvent } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { FileDown, Mail, Pencil, Plus, RefreshCw, Send, Trash2, FileOutput, Link2 } from 'lucide-react';
import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { copyShareLink, shareLinkApi } from '@/sales/sharing/shareLink';
import { toast } from '@/core/lib/toast';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardHeader, CardTitle, FilterBar } from '@/core/ui';
import { DataTable } from '@/core/ui/DataTable';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { ErrorBanner, Skeleton, SuccessBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { quotesApi } from './api';
import { readHandOver } from './handOver';
import { openQuotePdf, quoteActions } from './quoteActions';
import { viewCurrency } from './quoteMoney';
import { clientLines, quoteNumber, quoteStatus, QUOTE_STATUSES, type Quote } from './quoteRules';
import QuoteStatusBadge from './QuoteStatusBadge';
import { Permitted } from '@/core/permissions/PermissionState';

const PAGE_SIZE = 20;
const capital = (s: string) => s.charAt(0).toUpperCase() + s.slice(1);

export default function QuoteListView() {
  const navigate = useNavigate();
  const location = useLocation();
  const { portfolio: currentPortfolio, portfolioId, requireId } = usePortfolioScope();
  const [page, setPage] = useState(1);
  const [status, setStatus] = useState('');
  const [searchText, setSearchText] = useState('');
  const [search, setSearch] = useState('');
  const [success] = useState<string | null>(() => readHandOver(location.state));
  const [removing, setRemoving] = useState<Quote | null>(null);
  const [busy, setBusy] = useState(false);

  // The hand-over shows once: a reload of the page does not show it again.
  useEffect(() => {
    if (readHandOver(location.state)) navigate(location.pathname, { replace: true, state: null });
  }, [location.state, location.pathname, navigate]);

  const list = useResource(
    portfolioId === undefined ? null : () => quotesApi.list(portfolioId, { page, limit: PAGE_SIZE, status, search }),
    [portfolioId, page, status, search],
    { errorMessage: 'Failed to load quotes' },
  );
  const pages = Math.max(1, Math.ceil((list.data?.total ?? 0) / PAGE_SIZE));

  const applySearch = () => {
    setPage(1);
    setSearch(searchText.trim());
    list.reload();
  };
  const removal = useMutation((quote: Quote) => quotesApi.remove(requireId(), quote.id), [requireId], {
    errorMessage: 'Failed to delete quote',
  });
  const confirmRemoval = async () => {
    if (!removing) return;
    const result = await removal.run(removing);
    if (!result.ok) return;
    toast({ title: 'Quote deleted' });
    setRemoving(null);
    list.reload();
  };
  const run = async (action: () => Promise<unknown>) => {
    setBusy(true);
    try {
      return await action();
    } finally {
      setBusy(false);
    }
  };
  const currency = viewCurrency(currentPortfolio);

  const rowActions = (quote: Quote) => {
    const id = quote.id;
    const number = quoteNumber(quote, portfolioId);
    const declined = String(quote.status).toLowerCase() === 'declined';
    const act = (label: string, Icon: typeof Pencil, onClick: () => void, refusal?: string) => (
      <Button
        variant="ghost"
        size="icon"
        title={refusal ?? label}
        aria-label={`${label} ${number}`}
        aria-describedby={refusal ? `refusal-${id}` : undefined}
        disabled={busy || refusal !== undefined}
        onClick={onClick}
      >
        <Icon className="h-4 w-4" aria-hidden="true" />
      </Button>
    );
    return (
      <div className="flex gap-1">
        {act('Edit', Pencil, () => navigate(`/quote/${id}`))}
        {act('View PDF', FileDown, () => void openQuotePdf(requireId(), id))}
        <Permitted permission="Quote.send">
          {act(
            'Mark as Sent',
            Send,
            () => void run(() => quoteActions.markSent(requireId(), id)).then((ok) => ok && list.reload()),
          )}
        </Permitted>
        {act('Copy link', Link2, () => void copyShareLink(() => shareLinkApi.quote(requireId(), id)))}
        <Permitted permission="Quote.send">
          {act('Email PDF', Mail, () => void run(() => quoteActions.email(requireId(), id)).then((ok) => ok && list.reload()))}
        </Permitted>
        <Permitted permission="Invoice.create">
          {act(
            'Convert to Invoice',
            FileOutput,
            () =>
              void run(() => quoteActions.convert(requireId(), id)).then((invoiceId) => {
                if (typeof invoiceId === 'number') navigate(`/invoice/${invoiceId}`);
              }),
            declined ? 'A declined quote cannot be converted to an invoice.' : undefined,
          )}
        </Permitted>
        {declined ? (
          <span id={`refusal-${id}`} className="sr-only">
            A declined quote cannot be converted to an invoice.
          </span>
        ) : null}
        <Permitted permission="Quote.delete">
          {act('Delete', Trash2, () => {
            removal.reset();
            setRemoving(quote);
          })}
        </Permitted>
      </div>
    );
  };

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">Quotations</h1>
          <p className="text-sm text-muted-foreground">Create and manage client quotations</p>
        </div>
        <Permitted permission="Quote.create">
          <Button onClick={() => navigate('/create-quote')}>
            <Plus className="h-4 w-4" aria-hidden="true" /> Create Quote
          </Button>
        </Permitted>
      </div>
      <SuccessBanner message={success} />
      <Card>
        <CardHeader>
          <CardTitle>Quotes</CardTitle>
        </CardHeader>
        <CardContent className="space-y-4">
          <div onKeyDown={(e: KeyboardEvent) => (e.key === 'Enter' ? applySearch() : undefined)}>
            <FilterBar search={searchText} onSearch={setSearchText} placeholder="Search quotes..." label="Search quotes">
              <Select
                aria-label="Status"
                value={status}
                onChange={(e) => {
                  setPage(1);
                  setStatus(e.target.value);
                }}
              >
                <option value="">All statuses</option>
                {QUOTE_STATUSES.map((s) => (
                  <option key={s} value={s}>
                    {capital(s)}
                  </option>
                ))}
              </Select>
              <Button variant="outline" onClick={applySearch}>
                <RefreshCw className="h-4 w-4" aria-hidden="true" /> Refresh
              </Button>
            </FilterBar>
          </div>
          <ErrorBanner message={list.error} />
          <DataTable
            label="Quotes"
            rows={list.data?.items ?? []}
            rowKey={(quote) => quote.id}
            loading={list.loading && !list.data}
            loadingText={<Skeleton className="h-6 w-full" />}
            empty="No quotes found."
            cellClassName="px-4 py-2"
            paging={{ page, totalPages: pages, total: list.data?.total, onPage: setPage }}
            columns={[
              {
                header: 'Quote #',
                cell: (quote) => quoteNumber(quote, portfolioId),
                sortValue: (quote) => quoteNumber(quote, portfolioId),
                className: 'font-medium',
              },
              {
                header: 'Client',
                sortValue: (quote) => clientLines(quote)[0] ?? '',
                cell: (quote) =>
                  clientLines(quote).map((line, i) => (
                    <div key={i} className={i === 0 ? '' : 'text-xs text-muted-foreground'}>
                      {line}
                    </div>
                  )),
              },
              {
                header: 'Status',
                cell: (quote) => <QuoteStatusBadge status={quoteStatus(quote)} />,
                sortValue: (quote) => quoteStatus(quote),
              },
              { header: 'Issue Date', cell: (quote) => formatDate(quote.issue_date), sortValue: (quote) => quote.issue_date },
              {
                header: 'Expiry Date',
                cell: (quote) => formatDate(quote.expiry_date),
                sortValue: (quote) => quote.expiry_date ?? '',
              },
              {
                header: 'Amount',
                cell: (quote) => formatMoney(quote.total_amount, currency),
                sortValue: (quote) => Number(quote.total_amount),
              },
              { header: 'Actions', cell: (quote) => rowActions(quote) },
            ]}
          />
          {pages <= 1 && list.data ? (
            <p className="text-sm text-muted-foreground">
              Page {page} of {pages}
            </p>
          ) : null}
        </CardContent>
      </Card>
      <ConfirmDialog
        open={removing !== null}
        title="Delete quote?"
        text={`Quote ${removing ? quoteNumber(removing, portfolioId) : ''} will be deleted permanently. This cannot be undone.`}
        busy={removal.pending}
        error={removal.error}
        onCancel={() => setRemoving(null)}
        onConfirm={() => void confirmRemoval()}
      />
    </div>
  );
}
