import { useEffect, useMemo, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { Building2, MoreHorizontal, Pencil, Plus, Trash2 } from 'lucide-react';
import { portfolioLogoUrl, requireSuccess } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { formatMoney, toAmount } from '@/core/lib/money';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, TableHead } from '@/core/ui';
import { Menu, MenuContent, MenuItem, MenuTrigger } from '@/core/ui/Menu';
import { Badge, ErrorBanner, Skeleton } from '@/core/ui/Feedback';
import PortfolioCreateDialog from './PortfolioCreateDialog';
import PortfolioDeleteDialog from './PortfolioDeleteDialog';
import PortfolioEditDialog from './PortfolioEditDialog';
import { formatDate } from '@/core/lib/dates';
import { portfolioCurrency } from './portfolioDisplay';
import type { Portfolio } from './portfolioForm';
import { portfoliosApi, readPortfolioList } from './api';
import { usePortfolioDeletion } from './usePortfolioDeletion';

function PortfolioLogo({ portfolio }: { portfolio: Portfolio }) {
  const [failed, setFailed] = useState(false);
  const url = portfolioLogoUrl(portfolio);
  useEffect(() => setFailed(false), [url]);
  if (!url || failed) {
    return (
      <span className="flex h-10 w-10 items-center justify-center rounded-md bg-muted">
        <Building2 className="h-5 w-5 text-muted-foreground" aria-hidden="true" />
      </span>
    );
  }
  return <img src={url} alt="" className="h-10 w-10 rounded-md object-contain" onError={() => setFailed(true)} />;
}

export default function PortfolioListView() {
  const navigate = useNavigate();
  const { refreshPortfolios } = useAuth();
  const [creating, setCreating] = useState(false);
  const [editing, setEditing] = useState<Portfolio | null>(null);
  const list = useResource(
    async () => readPortfolioList(requireSuccess(await portfoliosApi.list(), 'Failed to load portfolios')),
    [],
    { errorMessage: 'Failed to load portfolios. Please try again.' },
  );
  const portfolios = useMemo(() => list.data ?? [], [list.data]);
  const setPortfolios = (update: (list: Portfolio[]) => Portfolio[]) => list.setData((previous) => update(previous ?? []));
  const listRef = useRef(portfolios);
  listRef.current = portfolios;
  const loading = list.loading && list.data === undefined;
  const error = list.error;
  const load = list.reload;

  const deletion = usePortfolioDeletion(
    (id) => setPortfolios((list) => list.filter((portfolio) => String(portfolio.id) !== String(id))),
    () => listRef.current,
  );

  const handleCreated = (portfolio: Portfolio | undefined) => {
    // A reply without the record still means the portfolio exists: reload rather than report a failure.
    if (portfolio) setPortfolios((list) => [...list, portfolio]);
    else load();
    void refreshPortfolios();
  };

  const handleUpdated = (updated: Portfolio) => {
    setPortfolios((list) =>
      list.map((portfolio) => {
        if (String(portfolio.id) !== String(updated.id)) return portfolio;
        const merged = { ...portfolio, ...updated };
        return merged.logo_url ? { ...merged, logo_version: Date.now() } : merged;
      }),
    );
  };

  const count = portfolios.length;
  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">Portfolios</h1>
          <p className="text-sm text-muted-foreground">
            {count} portfolio{count === 1 ? '' : 's'} • Manage your business portfolios
          </p>
        </div>
        <Button onClick={() => setCreating(true)}>
          <Plus className="h-4 w-4" aria-hidden="true" /> New Portfolio
        </Button>
      </div>

      <ErrorBanner message={error ?? deletion.error} onRetry={error ? load : undefined} />

      <Card className="overflow-x-auto">
        {loading ? (
          <div className="space-y-3 p-4">
            {Array.from({ length: 5 }, (_, index) => (
              <Skeleton key={index} className="h-12" />
            ))}
          </div>
        ) : count === 0 && error ? (
          // The list could not be read: that says nothing about whether there are portfolios.
          <p className="p-10 text-center text-sm text-muted-foreground">The portfolios could not be loaded.</p>
        ) : count === 0 ? (
          <div className="flex flex-col items-center gap-2 p-10 text-center">
            <Building2 className="h-10 w-10 text-muted-foreground" aria-hidden="true" />
            <p className="font-medium">No portfolios found</p>
            <p className="text-sm text-muted-foreground">Create your first portfolio to get started</p>
            <Button className="mt-2" onClick={() => setCreating(true)}>
              Create Portfolio
            </Button>
          </div>
        ) : (
          <table className="w-full text-sm">
            <TableHead columns={['Portfolio', 'Role', 'Clients', 'Revenue', 'Status', 'Actions']} />
            <tbody>
              {portfolios.map((portfolio) => {
                const users = Array.isArray(portfolio.users) ? portfolio.users.length : 0;
                return (
                  <tr
                    key={portfolio.id}
                    className="cursor-pointer border-b border-border last:border-0 hover:bg-muted/50"
                    onClick={() => navigate(`/portfolios/${portfolio.id}`)}
                  >
                    <td className="px-4 py-3">
                      <div className="flex items-center gap-3">
                        <PortfolioLogo portfolio={portfolio} />
                        <div>
                          <div className="font-medium">{portfolio.name}</div>
                          <div className="text-xs text-muted-foreground">
                            Created {formatDate(portfolio.created_at, '')} • {users} user{users === 1 ? '' : 's'}
                          </div>
                        </div>
                      </div>
                    </td>
                    <td className="px-4 py-3 capitalize">{portfolio.user_role || 'Member'}</td>
                    <td className="px-4 py-3">
                      <div>{portfolio.client_count ?? 0}</div>
                      <div className="text-xs text-muted-foreground">{portfolio.invoice_count ?? 0} invoices</div>
                    </td>
                    <td className="px-4 py-3">
                      <div>{formatMoney(toAmount(portfolio.total_revenue), portfolioCurrency(portfolio))}</div>
                      <div className="text-xs text-muted-foreground">Total revenue</div>
                    </td>
                    <td className="px-4 py-3">
                      <Badge tone={portfolio.is_active ? 'success' : 'muted'}>
                        {portfolio.is_active ? 'Active' : 'Inactive'}
                      </Badge>
                    </td>
                    <td className="px-4 py-3" onClick={(event) => event.stopPropagation()}>
                      <Menu>
                        <MenuTrigger asChild>
                          <Button variant="ghost" size="icon" aria-label={`Actions for ${portfolio.name ?? 'portfolio'}`}>
                            <MoreHorizontal className="h-4 w-4" aria-hidden="true" />
                          </Button>
                        </MenuTrigger>
                        <MenuContent>
                          <MenuItem onSelect={() => setEditing(portfolio)}>
                            <Pencil className="h-4 w-4" aria-hidden="true" /> Edit Portfolio
                          </MenuItem>
                          <MenuItem className="text-destructive" onSelect={() => deletion.ask(portfolio)}>
                            <Trash2 className="h-4 w-4" aria-hidden="true" /> Delete Portfolio
                          </MenuItem>
                        </MenuContent>
                      </Menu>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        )}
      </Card>

      <PortfolioCreateDialog open={creating} onOpenChange={setCreating} onCreated={handleCreated} />
      <PortfolioEditDialog
        portfolio={editing}
        open={editing !== null}
        onOpenChange={(open) => (!open ? setEditing(null) : undefined)}
        onUpdated={handleUpdated}
      />
      <PortfolioDeleteDialog
        key={deletion.target?.id ?? 'none'}
        open={deletion.target !== null}
        busy={deletion.busy}
        error={deletion.error}
        onCancel={deletion.cancel}
        onConfirm={() => void deletion.confirm()}
      />
    </div>
  );
}
