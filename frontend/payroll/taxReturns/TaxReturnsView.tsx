// The monthly employer returns, newest month first, each opening its detail; and the way to
// the half-year reconciliation.
import { useNavigate } from 'react-router';
import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent } from '@/core/ui';
import { DataTable } from '@/core/ui/DataTable';
import { Badge, ErrorBanner } from '@/core/ui/Feedback';
import { taxReturnsApi } from './api';
import { monthName, statusLabel } from './returnRules';

export default function TaxReturnsView() {
  const navigate = useNavigate();
  const { portfolioId } = usePortfolioScope();
  const list = useResource(portfolioId === undefined ? null : () => taxReturnsApi.list(portfolioId), [portfolioId], {
    errorMessage: 'Failed to fetch returns',
  });
  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">Tax returns</h1>
          <p className="text-sm text-muted-foreground">
            Monthly EMP201 declarations of PAYE, SDL and UIF less the employment tax incentive, from processed payroll runs
          </p>
        </div>
        <Button variant="outline" onClick={() => navigate('/payroll/returns/reconciliation')}>
          EMP501 reconciliation
        </Button>
      </div>
      <ErrorBanner message={list.error} />
      <Card>
        <CardContent className="p-0">
          <DataTable
            label="Monthly returns"
            rows={list.data ?? []}
            rowKey={(r) => r.period}
            loading={list.loading}
            empty="No processed payroll yet: a month appears once a run paid in it is processed."
            columns={[
              { header: 'Month', cell: (r) => monthName(r.period), sortValue: (r) => r.period, className: 'font-medium' },
              { header: 'Due', cell: (r) => formatDate(r.due_date), sortValue: (r) => r.due_date },
              { header: 'PAYE', cell: (r) => formatMoney(r.paye) },
              { header: 'ETI used', cell: (r) => formatMoney(r.eti_used) },
              { header: 'Payable', cell: (r) => formatMoney(r.payable) },
              { header: 'Paid', cell: (r) => formatMoney(r.paid) },
              {
                header: 'Status',
                cell: (r) => (
                  <>
                    <Badge tone={r.status === 'open' ? 'muted' : 'success'}>{statusLabel(r.status)}</Badge>
                    {r.differs ? <p className="mt-1 text-xs text-destructive">Payroll changed since finalising</p> : null}
                  </>
                ),
                sortValue: (r) => r.status,
              },
              {
                header: 'Actions',
                cell: (r) => (
                  <Button
                    size="sm"
                    variant="outline"
                    aria-label={`Open the return for ${monthName(r.period)}`}
                    onClick={() => navigate(`/payroll/returns/${r.period}`)}
                  >
                    Open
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
