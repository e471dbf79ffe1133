// Sales › Credit notes: every credit note of the business, newest first, searchable.
import { useState, type KeyboardEvent } from 'react';
import { useNavigate } from 'react-router';
import { FileDown } from 'lucide-react';
import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardHeader, CardTitle, FilterBar } from '@/core/ui';
import { DataTable } from '@/core/ui/DataTable';
import { Badge } from '@/core/ui/Feedback';
import { creditNotesApi, type CreditNote } from './api';
import { downloadCreditNotePdf } from './creditNoteActions';

const PAGE_SIZE = 20;

export default function CreditNoteListView() {
  const navigate = useNavigate();
  const { portfolioId } = usePortfolioScope();
  const [page, setPage] = useState(1);
  const [searchText, setSearchText] = useState('');
  const [search, setSearch] = useState('');
  const list = useResource(
    portfolioId === undefined ? null : () => creditNotesApi.list(portfolioId, { page, search }),
    [portfolioId, page, search],
    { errorMessage: 'Failed to load credit notes' },
  );
  const pages = Math.max(1, Math.ceil((list.data?.total ?? 0) / PAGE_SIZE));
  if (portfolioId === undefined) return null;
  const client = (n: CreditNote) => n.client_company || n.client_name || '—';
  return (
    <div className="space-y-6">
      <div>
        <h1 className="text-2xl font-semibold">Credit Notes</h1>
        <p className="text-sm text-muted-foreground">Reductions of issued invoices, each against its invoice</p>
      </div>
      <Card>
        <CardHeader>
          <CardTitle>Credit notes</CardTitle>
        </CardHeader>
        <CardContent className="space-y-4">
          <div
            onKeyDown={(e: KeyboardEvent) => {
              if (e.key !== 'Enter') return;
              setPage(1);
              setSearch(searchText.trim());
            }}
          >
            <FilterBar
              search={searchText}
              onSearch={setSearchText}
              placeholder="Search by number, invoice or client..."
              label="Search credit notes"
            />
          </div>
          <DataTable
            label="Credit notes"
            rows={list.data?.items ?? []}
            rowKey={(n) => n.id}
            loading={list.loading}
            error={list.error}
            empty="No credit notes yet. Issue one from an invoice's details."
            paging={{ page, totalPages: pages, total: list.data?.total, onPage: setPage }}
            columns={[
              {
                header: 'Credit note',
                cell: (n) => (
                  <Button variant="link" className="h-auto p-0" onClick={() => navigate(`/billing/credit-notes/${n.id}`)}>
                    {n.credit_number}
                  </Button>
                ),
                sortValue: (n) => n.credit_number,
              },
              { header: 'Date', cell: (n) => formatDate(n.credit_date), sortValue: (n) => n.credit_date },
              { header: 'Invoice', cell: (n) => n.invoice_number },
              { header: 'Client', cell: client },
              { header: 'Reason', cell: (n) => n.reason },
              {
                header: 'Amount',
                cell: (n) => formatMoney(n.total_amount, n.currency),
                sortValue: (n) => Number(n.total_amount),
              },
              {
                header: 'Status',
                cell: (n) => (
                  <Badge tone={n.status === 'void' ? 'neutral' : 'success'}>{n.status === 'void' ? 'Void' : 'Issued'}</Badge>
                ),
              },
              {
                header: 'PDF',
                cell: (n) => (
                  <Button
                    variant="ghost"
                    size="icon"
                    aria-label={`Download PDF of ${n.credit_number}`}
                    onClick={() => void downloadCreditNotePdf(portfolioId, n)}
                  >
                    <FileDown className="h-4 w-4" aria-hidden="true" />
                  </Button>
                ),
              },
            ]}
          />
        </CardContent>
      </Card>
    </div>
  );
}
