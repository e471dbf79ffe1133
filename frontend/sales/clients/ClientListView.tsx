import { useCallback, useEffect, useMemo, useState } from 'react';
import { Link, useNavigate } from 'react-router';
import { Eye, Mail, MoreHorizontal, Pencil, Plus, Search, Trash2 } from 'lucide-react';
import { apiClient } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { formatMoney } from '@/core/lib/money';
import { pickArray } from '@/core/lib/reply';
import { Button, Card, CardContent, CardHeader, CardTitle, Input } from '@/core/ui';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { Badge, ErrorBanner } from '@/core/ui/Feedback';
import { Menu, MenuContent, MenuItem, MenuTrigger } from '@/core/ui/Menu';
import ClientCreateDialog from './ClientCreateDialog';
import ClientEditDialog from './ClientEditDialog';
import {
  clientCompany,
  clientFullName,
  clientInitials,
  clientStatusLabel,
  filterClients,
  readClientOverview,
  topClientRows,
  type Client,
  type ClientOverview,
  type StatusFilter,
} from './clientRules';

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
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const settings = (currentPortfolio?.settings ?? {}) as Record<string, unknown>;
  const currency = String(settings.currency || currentPortfolio?.currency || 'ZAR');

  const [clients, setClients] = useState<Client[]>([]);
  const [overview, setOverview] = useState<ClientOverview | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [loading, setLoading] = useState(false);
  const [query, setQuery] = useState('');
  const [status, setStatus] = useState<StatusFilter>('all');
  const [adding, setAdding] = useState(false);
  const [editing, setEditing] = useState<Client | null>(null);
  const [removing, setRemoving] = useState<Client | null>(null);
  const [removeBusy, setRemoveBusy] = useState(false);
  const [removeError, setRemoveError] = useState<string | null>(null);

  const loadClients = useCallback(async () => {
    if (portfolioId === undefined) return;
    setLoading(true);
    try {
      const reply = await apiClient.getClients(portfolioId);
      if (!reply?.success) throw new Error('unsuccessful');
      setClients(pickArray<Client>(reply, 'data.clients', 'message.clients', 'clients'));
      setError(null);
    } catch {
      setError('Failed to fetch clients');
    } finally {
      setLoading(false);
    }
  }, [portfolioId]);

  const loadOverview = useCallback(async () => {
    if (portfolioId === undefined) return;
    try {
      const reply = await apiClient.getClientsOverview(portfolioId);
      setOverview(reply?.success ? readClientOverview(reply) : null);
    } catch {
      setOverview(null);
    }
  }, [portfolioId]);

  const reload = useCallback(() => {
    void loadClients();
    void loadOverview();
  }, [loadClients, loadOverview]);

  useEffect(() => {
    setClients([]);
    setOverview(null);
    reload();
  }, [reload]);

  const visible = useMemo(() => filterClients(clients, query, status), [clients, query, status]);
  const topRows = topClientRows(overview);

  const remove = async () => {
    if (!removing || portfolioId === undefined) return;
    setRemoveBusy(true);
    setRemoveError(null);
    try {
      const reply = await apiClient.deleteClient(portfolioId, removing.id!);
      if (reply?.success === false) {
        setRemoveError(typeof reply.message === 'string' && reply.message ? reply.message : 'Failed to remove client');
        return;
      }
      setRemoving(null);
      reload();
    } catch (caught) {
      setRemoveError(caught instanceof Error && caught.message ? caught.message : 'Failed to remove client');
    } finally {
      setRemoveBusy(false);
    }
  };

  const cards: Array<[string, string | number]> = [
    ['Total Clients', overview?.totals?.clients ?? clients.length],
    ['Active', overview?.statuses?.active ?? '—'],
    ['Outstanding', moneyOrDash(overview?.financials?.outstanding_total ?? 0, currency)],
    ['Total Billed', moneyOrDash(overview?.financials?.billed_total ?? 0, currency)],
  ];
  const aging = overview?.aging && typeof overview.aging === 'object' ? Object.entries(overview.aging) : [];

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">Clients</h1>
          <p className="text-sm text-muted-foreground">Manage your client relationships</p>
        </div>
        <Button onClick={() => setAdding(true)} disabled={!currentPortfolio}>
          <Plus className="h-4 w-4" aria-hidden="true" /> Add Client
        </Button>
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
                  {aging.map(([bucket, amount]) => (
                    <div key={bucket} className="rounded-md border border-border p-3">
                      <p className="text-xs font-medium text-muted-foreground">{bucket.toUpperCase()}</p>
                      <p className="font-semibold">{moneyOrDash(amount, currency)}</p>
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

      <div className="flex flex-wrap items-center gap-3">
        <div className="relative min-w-[16rem] flex-1">
          <Search className="absolute left-3 top-3 h-4 w-4 text-muted-foreground" aria-hidden="true" />
          <Input className="pl-9" placeholder="Search clients…" aria-label="Search clients" value={query} onChange={(event) => setQuery(event.target.value)} />
        </div>
        <div className="flex gap-1" role="group" aria-label="Status filter">
          {FILTERS.map(([value, label]) => (
            <Button key={value} size="sm" variant={status === value ? 'primary' : 'outline'} aria-pressed={status === value} onClick={() => setStatus(value)}>
              {label}
            </Button>
          ))}
        </div>
      </div>

      <ErrorBanner message={error} />

      <Card className="overflow-x-auto">
        <table className="w-full text-sm">
          <thead className="border-b border-border text-left text-muted-foreground">
            <tr>
              {['Name', 'Company', 'Email', 'Phone', 'Status', 'Date Created', 'Actions'].map((column) => (
                <th key={column} className="px-4 py-3 font-medium">
                  {column}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {visible.length === 0 ? (
              <tr>
                <td colSpan={7} className="px-4 py-8 text-center text-muted-foreground">
                  {loading ? 'Loading…' : 'No clients match your search.'}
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
                        <MenuItem onSelect={() => setEditing(client)}>
                          <Pencil className="h-4 w-4" aria-hidden="true" /> Edit Client
                        </MenuItem>
                        <MenuItem
                          disabled={!client.email}
                          onSelect={() => {
                            if (client.email) window.location.href = `mailto:${encodeURIComponent(client.email)}`;
                          }}
                        >
                          <Mail className="h-4 w-4" aria-hidden="true" /> Send Message
                        </MenuItem>
                        <MenuItem
                          className="text-destructive"
                          onSelect={() => {
                            setRemoveError(null);
                            setRemoving(client);
                          }}
                        >
                          <Trash2 className="h-4 w-4" aria-hidden="true" /> Remove
                        </MenuItem>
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
        text={`This will permanently remove ${removing ? clientFullName(removing) || 'this client' : 'this client'}. This action cannot be undone.`}
        confirmLabel="Remove"
        busyLabel="Removing..."
        busy={removeBusy}
        error={removeError}
        onCancel={() => setRemoving(null)}
        onConfirm={() => void remove()}
      />
    </div>
  );
}
