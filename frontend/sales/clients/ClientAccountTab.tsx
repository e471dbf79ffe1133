import { useState } from 'react';
import { formatDate } from '@/core/lib/dates';
import { formatMoney, toAmount } from '@/core/lib/money';
import { useEntity } from '@/core/lib/useEntity';
import { DataTable, type DataColumn } from '@/core/ui/DataTable';
import { clientDetailsApi, type ClientAccount } from './detailsApi';

type Id = string | number;
type Entry = ClientAccount['entries'][number];

const PER_PAGE = 50;

/**
 * The client's account, oldest first: every issued invoice, payment (by hand, from credit or
 * online), reversal and change of credit, with the balance owed after each.
 */
export default function ClientAccountTab({
  portfolioId,
  clientId,
  currency,
}: {
  portfolioId: Id;
  clientId: Id;
  currency: string;
}) {
  const [page, setPage] = useState(1);
  const loaded = useEntity(['client-account', portfolioId, clientId, page], () =>
    clientDetailsApi.account(portfolioId, clientId, page, PER_PAGE),
  );
  const money = (value: string) => formatMoney(value, currency);
  const columns: DataColumn<Entry>[] = [
    { header: 'Date', cell: (e) => formatDate(e.date) },
    { header: 'Entry', cell: (e) => e.description },
    { header: 'Invoice', cell: (e) => e.reference || '—' },
    { header: 'Amount', cell: (e) => money(e.amount) },
    {
      header: 'Change',
      cell: (e) => (toAmount(e.change) === 0 ? '—' : `${toAmount(e.change) > 0 ? '+' : ''}${money(e.change)}`),
    },
    { header: 'Balance', cell: (e) => money(e.balance) },
  ];
  const data = loaded.data;
  return (
    <div className="space-y-3">
      {data ? (
        <p className="text-sm" data-testid="account-balance">
          Balance owed: <span className="font-semibold">{money(data.balance)}</span>
        </p>
      ) : null}
      <DataTable
        label="Client account"
        columns={columns}
        rows={data?.entries ?? []}
        rowKey={(e) => e.id}
        loading={loaded.loading}
        loadingText="Loading the account…"
        error={loaded.error}
        empty="No invoices, payments or credit yet"
        paging={data ? { page, totalPages: data.pagination.total_pages, total: data.total, onPage: setPage } : undefined}
      />
    </div>
  );
}
