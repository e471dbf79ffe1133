import { useState } from 'react';
import { Link, useParams } from 'react-router';
import { ArrowLeft, Pencil } from 'lucide-react';
import { requireSuccess } from '@/core/api';
import { formatMoney, toAmount } from '@/core/lib/money';
import { Button, Card, CardContent, CardHeader, CardTitle } from '@/core/ui';
import { Badge, ErrorBanner, Skeleton } from '@/core/ui/Feedback';
import PortfolioEditDialog from './PortfolioEditDialog';
import { portfolioCurrency } from './portfolioDisplay';
import { formatDateTime } from '@/core/lib/dates';
import { useResource } from '@/core/lib/useResource';
import { portfoliosApi, readPortfolio } from './api';
import { normaliseStats } from './portfolioStats';

export default function PortfolioDetailsView() {
  const { portfolioId } = useParams();
  const [editing, setEditing] = useState(false);
  const record = useResource(
    async () => {
      const id = Number.parseInt(portfolioId ?? '', 10);
      if (!Number.isFinite(id)) throw new Error('Failed to load portfolio details. Please try again.');
      const reply = requireSuccess(await portfoliosApi.get(id), 'Failed to load portfolio details');
      const found = readPortfolio(reply);
      if (!found) throw new Error('Portfolio payload missing');
      return found;
    },
    [portfolioId],
    { errorMessage: 'Failed to load portfolio details. Please try again.' },
  );
  const portfolio = record.data ?? null;
  const setPortfolio = record.setData;
  const loading = record.loading && record.data === undefined;
  const error = record.error;

  if (loading) {
    return (
      <div className="space-y-4">
        <Skeleton className="h-10 w-1/3" />
        <div className="grid gap-4 sm:grid-cols-4">
          {Array.from({ length: 4 }, (_, index) => (
            <Skeleton key={index} className="h-24" />
          ))}
        </div>
        <Skeleton className="h-48" />
      </div>
    );
  }

  if (error || !portfolio) {
    return (
      <div className="space-y-4">
        <Link
          to="/portfolios"
          className="inline-flex h-10 items-center rounded-md border border-border px-4 text-sm hover:bg-muted"
        >
          Back to Portfolios
        </Link>
        <ErrorBanner message={error ?? 'Portfolio not found'} />
      </div>
    );
  }

  const stats = normaliseStats(portfolio);
  const currency = portfolioCurrency(portfolio);
  const money = (value: unknown) => formatMoney(toAmount(value), currency);
  const figures: Array<[string, string | number]> = [
    ['Clients', stats.client_count],
    ['Invoices', stats.total_invoices],
    ['Revenue', money(stats.total_revenue)],
    ['Pending', money(stats.pending_amount)],
  ];

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div className="space-y-2">
          <Link to="/portfolios" className="inline-flex items-center gap-1 text-sm text-muted-foreground hover:text-foreground">
            <ArrowLeft className="h-4 w-4" aria-hidden="true" /> Back
          </Link>
          <h1 className="text-2xl font-semibold">{portfolio.name}</h1>
          {portfolio.description ? (
            <p className="whitespace-pre-line text-sm text-muted-foreground">{portfolio.description}</p>
          ) : null}
          <div className="flex gap-2">
            {portfolio.user_role ? <Badge tone="primary">{portfolio.user_role}</Badge> : null}
            <Badge tone={portfolio.is_active ? 'success' : 'muted'}>{portfolio.is_active ? 'Active' : 'Inactive'}</Badge>
          </div>
        </div>
        <Button variant="outline" onClick={() => setEditing(true)}>
          <Pencil className="h-4 w-4" aria-hidden="true" /> Edit
        </Button>
      </div>

      <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4">
        {figures.map(([label, value]) => (
          <Card key={label} className="p-4">
            <p className="text-sm text-muted-foreground">{label}</p>
            <p className="mt-1 text-2xl font-semibold">{value}</p>
          </Card>
        ))}
      </div>

      <div className="grid gap-4 lg:grid-cols-2">
        <Card>
          <CardHeader>
            <CardTitle>Financial Summary</CardTitle>
          </CardHeader>
          <CardContent className="space-y-2 text-sm">
            {[
              ['Total Revenue', stats.total_revenue],
              ['Pending Payments', stats.pending_amount],
              ['Overdue Amount', stats.overdue_amount],
            ].map(([label, value]) => (
              <div key={String(label)} className="flex justify-between">
                <span className="text-muted-foreground">{label}</span>
                <span className="font-medium">{money(value)}</span>
              </div>
            ))}
          </CardContent>
        </Card>
        <Card>
          <CardHeader>
            <CardTitle>Recent Activity</CardTitle>
          </CardHeader>
          <CardContent>
            {stats.recent_activity.length === 0 ? (
              <p className="text-sm text-muted-foreground">No recent activity</p>
            ) : (
              <ul className="space-y-3 text-sm">
                {stats.recent_activity.map((entry, index) => (
                  <li key={entry.id ?? index} className="flex justify-between gap-4">
                    <div>
                      <div className="font-medium">
                        {entry.type === 'invoice' ? 'Invoice' : 'Client'} {entry.reference}
                      </div>
                      <div className="text-xs text-muted-foreground">{formatDateTime(entry.created_at, '')}</div>
                    </div>
                    {entry.type === 'invoice' && entry.amount !== undefined && entry.amount !== null ? (
                      <span>{money(entry.amount)}</span>
                    ) : null}
                  </li>
                ))}
              </ul>
            )}
          </CardContent>
        </Card>
      </div>

      <PortfolioEditDialog
        portfolio={portfolio}
        open={editing}
        onOpenChange={setEditing}
        onUpdated={(updated) => setPortfolio((previous) => ({ ...(previous ?? {}), ...updated }))}
      />
    </div>
  );
}
