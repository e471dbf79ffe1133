// The tabs that page through the service: quotes, gateway payments and mails sent.
import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import { requireSuccess } from '@/core/api';
import { useResource } from '@/core/lib/useResource';
import { Button } from '@/core/ui';
import { quotesApi } from '@/sales/quotes/api';
import { openQuotePdf } from '@/sales/quotes/quoteActions';
import { quoteId, quoteNumber, quoteStatus } from '@/sales/quotes/quoteRules';
import QuoteStatusBadge from '@/sales/quotes/QuoteStatusBadge';
import { SearchBox } from './ClientRecordTabs';
import { cell, DetailsTable, StatusBadge } from './DetailsTable';
import { clientDetailsApi } from './detailsApi';
import { pageCount, readPaged, searchRows, showDate, showMoney } from './detailsRules';

type Id = string | number;
const QUOTES_PAGE = 20;
// One size for the request and the pager, so every page is reachable.
const PAYMENTS_PAGE = 20;
const EMAILS_PAGE = 50;

/** Page and search of one tab; `restart` searches from the first page again. */
function usePageAndSearch() {
  const [page, setPage] = useState(1);
  const [search, setSearch] = useState('');
  const restart = (text: string) => {
    setSearch(text);
    setPage(1);
  };
  return { page, setPage, search, setSearch, restart };
}

/** The search box over a paged details table. */
function SearchedPagedTable({
  placeholder,
  search,
  onSearch,
  page,
  onPage,
  total,
  pageSize,
  ...table
}: Omit<Parameters<typeof DetailsTable>[0], 'pager'> & {
  placeholder: string;
  search: string;
  onSearch: (text: string) => void;
  page: number;
  onPage: (page: number) => void;
  total: number;
  pageSize: number;
}) {
  return (
    <div className="space-y-3">
      <SearchBox value={search} onChange={onSearch} placeholder={placeholder} />
      <DetailsTable {...table} pager={{ page, pages: pageCount(total, pageSize), onPage }} />
    </div>
  );
}

export function ClientQuotesTab({ portfolioId, clientId }: { portfolioId: Id; clientId: Id }) {
  const navigate = useNavigate();
  const { page, setPage, search, restart } = usePageAndSearch();
  const loaded = useResource(
    () => quotesApi.list(portfolioId, { page, limit: QUOTES_PAGE, client_id: clientId, search }),
    [portfolioId, clientId, page, search],
    { errorMessage: 'Failed to load quotes' },
  );
  const rows = (loaded.data?.items ?? []).map((q) => {
    const id = quoteId(q)!;
    const total = q.total_amount;
    return (
      <tr key={String(id)} className="border-b border-border">
        <td className={cell}>{quoteNumber(q, portfolioId)}</td>
        <td className={cell}>{showDate(q.issue_date)}</td>
        <td className={cell}>{showDate(q.expiry_date)}</td>
        <td className={cell}>{total === undefined || total === null ? '—' : showMoney(total)}</td>
        <td className={cell}>
          <QuoteStatusBadge status={quoteStatus(q)} />
        </td>
        <td className={cell}>
          <div className="flex gap-1">
            <Button size="sm" variant="outline" onClick={() => navigate(`/quote/${id}`)}>
              Edit
            </Button>
            <Button size="sm" variant="outline" onClick={() => void openQuotePdf(portfolioId, id)}>
              PDF
            </Button>
          </div>
        </td>
      </tr>
    );
  });
  return (
    <SearchedPagedTable
      placeholder="Search quotes…"
      search={search}
      onSearch={restart}
      page={page}
      onPage={setPage}
      total={loaded.data?.total ?? 0}
      pageSize={QUOTES_PAGE}
      columns={['Number', 'Issued', 'Expires', 'Total', 'Status', 'Actions']}
      rows={rows}
      loading={loaded.loading}
      loadingText="Loading quotes…"
      error={loaded.error}
      emptyText="No quotes"
    />
  );
}

const PAYMENT_FIELDS = ['invoice_number', 'payment_method', 'payment_date', 'date', 'amount', 'created_at'];

export function ClientPaymentsTab({ portfolioId, clientId, currency }: { portfolioId: Id; clientId: Id; currency: string }) {
  const { page, setPage, search, restart } = usePageAndSearch();
  const loaded = useResource(
    async () =>
      readPaged(
        requireSuccess(
          await clientDetailsApi.paymentTransactions(portfolioId, clientId, { page, limit: PAYMENTS_PAGE }),
          'Failed to load payments',
        ),
        'items',
        'payments',
        'transactions',
        'data',
      ),
    [portfolioId, clientId, page],
    { errorMessage: 'Failed to load payments' },
  );
  const rows = searchRows(loaded.data?.rows ?? [], search, PAYMENT_FIELDS).map((p) => {
    const amount = Number(p.amount);
    return (
      <tr key={String(p.id)} className="border-b border-border">
        <td className={cell}>{String(p.transaction_ref ?? p.reference ?? '—')}</td>
        <td className={cell}>
          <StatusBadge status={p.status} />
        </td>
        <td className={cell}>{showDate(p.paid_at, true)}</td>
        <td className={cell}>{Number.isFinite(amount) ? amount.toFixed(2) : String(p.amount ?? '-')}</td>
        <td className={cell}>{String(p.currency || currency)}</td>
        <td className={cell}>{(p.description as string) || '—'}</td>
        <td className={cell}>{showDate(p.created_at, true)}</td>
      </tr>
    );
  });
  return (
    <SearchedPagedTable
      placeholder="Search payments…"
      search={search}
      onSearch={restart}
      page={page}
      onPage={setPage}
      total={loaded.data?.total ?? 0}
      pageSize={PAYMENTS_PAGE}
      columns={['Reference', 'Status', 'Paid At', 'Amount', 'Currency', 'Description', 'Created At']}
      rows={rows}
      loading={loaded.loading}
      loadingText="Loading payments…"
      error={loaded.error}
      emptyText="No payments"
    />
  );
}

const EMAIL_FIELDS = ['subject', 'title', 'to', 'recipient', 'email', 'recipient_email', 'category', 'type', 'status'];

export function ClientEmailsTab({ portfolioId, clientId }: { portfolioId: Id; clientId: Id }) {
  const { page, setPage, search, setSearch } = usePageAndSearch();
  useEffect(() => setPage(1), [clientId, setPage]);
  const loaded = useResource(
    async () =>
      readPaged(
        requireSuccess(
          await clientDetailsApi.emailNotifications(portfolioId, clientId, {
            page,
            limit: EMAILS_PAGE,
            status: 'sent',
            category: 'billing',
          }),
          'Failed to load email notifications',
        ),
        'items',
        'notifications',
        'data',
      ),
    [portfolioId, clientId, page],
    { errorMessage: 'Failed to load email notifications' },
  );
  const rows = searchRows(loaded.data?.rows ?? [], search, EMAIL_FIELDS).map((m) => {
    const status = String(m.status ?? '').toLowerCase();
    return (
      <tr key={String(m.id)} className="border-b border-border">
        <td className={cell}>{showDate(m.sent_at ?? m.created_at ?? m.date, true)}</td>
        <td className={cell}>{String(m.subject ?? m.title ?? '')}</td>
        <td className={cell}>{String(m.to ?? m.recipient ?? m.email ?? m.recipient_email ?? '')}</td>
        <td className={cell}>{String(m.category ?? m.type ?? '')}</td>
        <td className={`${cell} ${status === 'failed' ? 'text-destructive' : status === 'sent' ? 'text-success' : ''}`}>
          {status}
        </td>
      </tr>
    );
  });
  return (
    <SearchedPagedTable
      placeholder="Search emails…"
      search={search}
      onSearch={setSearch}
      page={page}
      onPage={setPage}
      total={loaded.data?.total ?? 0}
      pageSize={EMAILS_PAGE}
      columns={['Date', 'Subject', 'To', 'Category', 'Status']}
      rows={rows}
      loading={loaded.loading}
      loadingText="Loading email notifications…"
      error={loaded.error}
      emptyText="No email notifications"
    />
  );
}
