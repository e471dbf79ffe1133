import { useMemo, useState } from 'react';
import { Link, useNavigate } from 'react-router';
import { Eye, Mail, MoreHorizontal, Pencil, Plus, Trash2 } from 'lucide-react';
import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardHeader, CardTitle, FilterBar, TableHead } from '@/core/ui';
import { toast } from '@/core/lib/toast';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { Badge, ErrorBanner } from '@/core/ui/Feedback';
import { Menu, MenuContent, MenuItem, MenuTrigger } from '@/core/ui/Menu';
import { clientsApi } from './api';
import ClientCreateDialog from './ClientCreateDialog';
import ClientEditDialog from './ClientEditDialog';
import {
  agingRows,
  clientCompany,
  clientFullName,
  clientInitials,
  clientStatusLabel,
  filterClients,
  topClientRows,
  type Client,
  type StatusFilter,
} from './clientRules';
import { Permitted } from '@/core/permissions/PermissionState';

/** Money in the portfolio's currency; values that are not numbers show "—". */
function moneyOrDash(value: unknown, currency: string): string {
  const amount = typeof value === 'number' ? value : typeof value === 'string' && value.trim() ? Number(value) : NaN;
  return Number.isFinite(amount) ? formatMoney(amount, currency) : '—';
}

const FILTERS: Array<[StatusFilter, string]> = [
  ['all', 'All'],
  ['active', 'Active'],
  ['inactive', 'Inactive'],
];

export default function ClientListView() {
  const navigate = useNavigate();
  const { portfolio: currentPortfolio, portfolioId, requireId } = usePortfolioScope();
  const settings = (currentPortfolio?.settings ?? {}) as Record<string, unknown>;
  const currency = String(settings.currency || currentPortfolio?.currency || 'ZAR');

  const [query, setQuery] = useState('');
  const [status, setStatus] = useState<StatusFilter>('all');
  const [adding, setAdding] = useState(false);
  const [editing, setEditing] = useState<Client | null>(null);
  const [removing, setRemoving] = useState<Client | null>(null);

  const list = useResource(portfolioId === undefined ? null : () => clientsApi.list(portfolioId), [portfolioId], {
    errorMessage: 'Failed to fetch clients',
  });
  // The overview is optional: without it the cards fall back to the list.
  const summary = useResource(portfolioId === undefined ? null : () => clientsApi.overview(portfolioId), [portfolioId]);
  const clients = useMemo(() => list.data ?? [], [list.data]);
  const overview = summary.error ? null : (summary.data ?? null);
  const reload = () => {
    list.reload();
    summary.reload();
  };

  const visible = useMemo(() => filterClients(clients, query, status), [clients, query, status]);
  const topRows = topClientRows(overview);

  const removal = useMutation((client: Client) => clientsApi.remove(requireId(), client.id), [requireId], {
    errorMessage: 'Failed to remove client',
  });
  const remove = async () => {
    if (!removing || portfolioId === undefined) return;
    const result = await removal.run(removing);
    if (!result.ok) return;
    setRemoving(null);
    toast(
      result.value.archived
        ? { title: 'Client archived', description: result.value.reason }
        : { title: 'Client deleted', description: `${clientFullName(removing) || 'The client'} was deleted.` },
    );
    reload();
  };

  const cards: Array<[string, string | number]> = [
    ['Total Clients', overview?.totals?.clients ?? clients.length],
    ['Active', overview?.statuses?.active ?? '—'],
    ['Outstanding', moneyOrDash(overview?.financials?.outstanding_total ?? 0, currency)],
    ['Total Billed', moneyOrDash(overview?.financials?.billed_total ?? 0, currency)],
  ];
  const aging = agingRows(overview);

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">Clients</h1>
          <p className="text-sm text-muted-foreground">Manage your client relationships</p>
        </div>
        <Permitted permission="Client.create">
          <Button onClick={() => setAdding(true)} disabled={!currentPortfolio}>
            <Plus className="h-4 w-4" aria-hidden="true" /> Add Client
          </Button>
        </Permitted>
      </div>

      <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4">
        {cards.map(([label, value]) => (
          <Card key={label} className="p-4" data-testid={`client-card-${label}`}>
            <p className="text-sm text-muted-foreground">{label}</p>
            <p className="mt-1 text-2xl font-semibold">{value}</p>
          </Card>
        ))}
      </div>

      {overview ? (
        <div className="grid gap-4 lg:grid-cols-2">
          <Card>
            <CardHeader>
              <CardTitle>Aging</CardTitle>
            </CardHeader>
            <CardContent>
              {aging.length === 0 ? (
                <p className="text-sm text-muted-foreground">No aging data</p>
              ) : (
                <div className="grid grid-cols-2 gap-3 sm:grid-cols-3">
                  {aging.map((bucket) => (
                    <div key={bucket.key} className="rounded-md border border-border p-3" data-testid={`aging-${bucket.key}`}>
                      <p className="text-xs font-medium text-muted-foreground">{bucket.label}</p>
                      <p className="font-semibold">{moneyOrDash(bucket.amount, currency)}</p>
                    </div>
                  ))}
                </div>
              )}
            </CardContent>
          </Card>
          <Card>
            <CardHeader>
              <CardTitle>Top Clients</CardTitle>
            </CardHeader>
            <CardContent>
              {/* An empty list reads the same as none: a header without rows says nothing. */}
              {!topRows || topRows.length === 0 ? (
                <p className="text-sm text-muted-foreground">No top clients data</p>
              ) : (
                <table className="w-full text-sm">
                  <thead className="text-left text-muted-foreground">
                    <tr>
                      <th className="py-1 font-medium">Client</th>
                      <th className="py-1 text-right font-medium">Billed</th>
                      <th className="py-1 text-right font-medium">Outstanding</th>
                    </tr>
                  </thead>
                  <tbody>
                    {topRows.map((row, index) => (
                      <tr key={index} className="border-t border-border">
                        <td className="py-1.5">{row.name}</td>
                        <td className="py-1.5 text-right">{moneyOrDash(row.billed, currency)}</td>
                        <td className="py-1.5 text-right">{moneyOrDash(row.outstanding, currency)}</td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              )}
            </CardContent>
          </Card>
        </div>
      ) : null}

      <FilterBar search={query} onSearch={setQuery} placeholder="Search clients…" label="Search clients">
        <div className="flex gap-1" role="group" aria-label="Status filter">
          {FILTERS.map(([value, label]) => (
            <Button
              key={value}
              size="sm"
              variant={status === value ? 'primary' : 'outline'}
              aria-pressed={status === value}
              onClick={() => setStatus(value)}
            >
              {label}
            </Button>
          ))}
        </div>
      </FilterBar>

      <ErrorBanner message={list.error} />

      <Card className="overflow-x-auto">
        <table className="w-full text-sm">
          <TableHead columns={['Name', 'Company', 'Email', 'Phone', 'Status', 'Date Created', 'Actions']} />
          <tbody>
            {visible.length === 0 ? (
              <tr>
                <td colSpan={7} className="px-4 py-8 text-center text-muted-foreground">
                  {list.loading ? 'Loading…' : 'No clients match your search.'}
                </td>
              </tr>
            ) : (
              visible.map((client) => (
                <tr key={client.id} className="border-b border-border last:border-0">
                  <td className="px-4 py-3">
                    <Link to={`/clients/${client.id}`} className="flex items-center gap-2 font-medium hover:underline">
                      <span className="flex h-8 w-8 items-center justify-center rounded-full bg-primary/10 text-xs text-primary">
                        {clientInitials(client)}
                      </span>
                      {clientFullName(client)}
                    </Link>
                  </td>
                  <td className="px-4 py-3">{clientCompany(client)}</td>
                  <td className="px-4 py-3">{client.email}</td>
                  <td className="px-4 py-3">{client.phone || '—'}</td>
                  <td className="px-4 py-3">
                    <Badge tone={clientStatusLabel(client) === 'Active' ? 'success' : 'muted'}>{clientStatusLabel(client)}</Badge>
                  </td>
                  <td className="px-4 py-3">{formatDate(client.created_at)}</td>
                  <td className="px-4 py-3">
                    <Menu>
                      <MenuTrigger asChild>
                        <Button variant="ghost" size="icon" aria-label={`Actions for ${clientFullName(client)}`}>
                          <MoreHorizontal className="h-4 w-4" aria-hidden="true" />
                        </Button>
                      </MenuTrigger>
                      <MenuContent>
                        <MenuItem onSelect={() => navigate(`/clients/${client.id}`)}>
                          <Eye className="h-4 w-4" aria-hidden="true" /> View Details
                        </MenuItem>
                        <Permitted permission="Client.update">
                          <MenuItem onSelect={() => setEditing(client)}>
                            <Pencil className="h-4 w-4" aria-hidden="true" /> Edit Client
                          </MenuItem>
                        </Permitted>
                        <MenuItem
                          disabled={!client.email}
                          onSelect={() => {
                            if (client.email) window.location.href = `mailto:${encodeURIComponent(client.email)}`;
                          }}
                        >
                          <Mail className="h-4 w-4" aria-hidden="true" /> Send Message
                        </MenuItem>
                        <Permitted permission="Client.delete">
                          <MenuItem
                            className="text-destructive"
                            onSelect={() => {
                              removal.reset();
                              setRemoving(client);
                            }}
                          >
                            <Trash2 className="h-4 w-4" aria-hidden="true" /> Remove
                          </MenuItem>
                        </Permitted>
                      </MenuContent>
                    </Menu>
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      </Card>

      <ClientCreateDialog open={adding} onClose={() => setAdding(false)} onAdd={reload} />
      {editing ? (
        <ClientEditDialog
          client={editing}
          open
          onClose={() => setEditing(null)}
          onUpdate={() => {
            setEditing(null);
            reload();
          }}
        />
      ) : null}
      <ConfirmDialog
        open={removing !== null}
        title="Remove client?"
        text={`${removing ? clientFullName(removing) || 'This client' : 'This client'} will be deleted if they have no invoices, quotes, contracts or credit. A client with any of these is archived (made inactive) instead, so that history keeps its client; an archived client can be made active again.`}
        confirmLabel="Remove"
        busyLabel="Removing..."
        busy={removal.pending}
        error={removal.error}
        onCancel={() => setRemoving(null)}
        onConfirm={() => void remove()}
      />
    </div>
  );
}
