import { useCallback, useEffect, useState } from 'react';
import { useLocation, useNavigate, useParams, useSearchParams } from 'react-router';
import { errorMessage } from '@/core/api/http';
import { useAuth } from '@/core/auth/AuthState';
import type { Json } from '@/core/lib/reply';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardHeader, CardTitle, TabStrip } from '@/core/ui';
import ClientDetailsDebug from './ClientDetailsDebug';
import ClientCreditsTab from './ClientCreditsTab';
import ClientEditDialog from './ClientEditDialog';
import ClientAccountTab from './ClientAccountTab';
import { ClientEmailsTab, ClientQuotesTab } from './ClientPagedTabs';
import ClientPicker from './ClientPicker';
import { ClientInvoicesTab, ClientServicesTab } from './ClientRecordTabs';
import ClientSummaryTab from './ClientSummaryTab';
import type { Client } from './clientRules';
import { clientDetailsApi, type ClientCredits } from './detailsApi';
import { MOCK_DETAILS } from './detailsMock';
import { clientTitle, detailsInvoices, pageCurrency, readDetails, type ClientDetails } from './detailsRules';
import ClientReminderSwitch from '@/sales/reminders/ClientReminderSwitch';
import { Permitted } from '@/core/permissions/PermissionState';

const TABS = [
  { key: 'summary', label: 'Summary' },
  { key: 'invoices', label: 'Invoices' },
  { key: 'transactions', label: 'Transactions' },
  { key: 'services', label: 'Services' },
  { key: 'quotes', label: 'Quotes' },
  { key: 'credits', label: 'Credits' },
  { key: 'emails', label: 'Emails' },
] as const;
type TabKey = (typeof TABS)[number]['key'];

export default function ClientDetailsView() {
  const navigate = useNavigate();
  const location = useLocation();
  const { clientId = '' } = useParams();
  const [params] = useSearchParams();
  const mock = params.get('mock') === '1';
  const debug = params.get('debug') === '1' || location.pathname.includes('/debug/');
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const ready = portfolioId !== undefined && clientId !== '';
  const [tab, setTab] = useState<TabKey>('summary');
  const [editing, setEditing] = useState(false);

  const details = useResource<ClientDetails | null>(
    !ready
      ? null
      : mock
        ? async () => MOCK_DETAILS
        : async () => readDetails(await clientDetailsApi.details(portfolioId, clientId)),
    [portfolioId, clientId, mock],
  );
  const credits = useResource<ClientCredits>(
    !ready ? null : () => clientDetailsApi.credits(portfolioId, clientId),
    [portfolioId, clientId],
    { errorMessage: 'Failed to load credits' },
  );
  // After a credit change: the balance, then the history, read again before the toast.
  const reloadCredits = useCallback(async () => {
    if (!ready) return;
    const fresh = await clientDetailsApi.credits(portfolioId, clientId);
    credits.setData(() => fresh);
  }, [ready, portfolioId, clientId, credits]);

  useEffect(() => setTab('summary'), [clientId]);

  const currency = pageCurrency(currentPortfolio);
  const shown = details.data ?? null;
  const client = shown?.client;

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">{clientTitle(client)}</h1>
          <p className="text-sm text-muted-foreground">Client details and activity</p>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          {ready ? <ClientReminderSwitch portfolioId={portfolioId} clientId={clientId} /> : null}
          <div className="w-64">
            <ClientPicker
              value={undefined}
              placeholder="Search and jump to client…"
              label="Jump to client"
              onChange={(id) => navigate(`/clients/${id}`)}
            />
          </div>
          <Permitted permission="Invoice.create">
            <Button onClick={() => navigate(`/create-invoice?client_id=${encodeURIComponent(clientId)}`)}>Create Invoice</Button>
          </Permitted>
          <Permitted permission="Client.update">
            <Button variant="outline" disabled={!client} onClick={() => setEditing(true)}>
              Edit Client
            </Button>
          </Permitted>
          <Button variant="outline" onClick={() => navigate('/clients')}>
            Back to clients
          </Button>
        </div>
      </div>

      <Card>
        <CardHeader>
          <CardTitle>Details</CardTitle>
        </CardHeader>
        <CardContent className="space-y-4">
          {details.loading ? <p className="text-sm text-muted-foreground">Loading details…</p> : null}
          {!details.loading && details.error ? <p className="text-sm text-destructive">{details.error}</p> : null}
          {!details.loading && !details.error && !shown ? <p className="text-sm">No details available</p> : null}
          {shown && ready ? (
            <>
              <TabStrip tabs={TABS} value={tab} onChange={setTab} label="Client details" />
              <div role="tabpanel" aria-label={TABS.find((t) => t.key === tab)?.label}>
                {tab === 'summary' ? (
                  <ClientSummaryTab details={shown} currency={currency} credit={credits.data?.balance ?? null} />
                ) : null}
                {tab === 'invoices' ? <ClientInvoicesTab invoices={detailsInvoices(shown)} /> : null}
                {tab === 'transactions' ? (
                  <ClientAccountTab portfolioId={portfolioId} clientId={clientId} currency={currency} />
                ) : null}
                {tab === 'services' ? <ClientServicesTab services={shown.services ?? []} /> : null}
                {tab === 'quotes' ? <ClientQuotesTab portfolioId={portfolioId} clientId={clientId} /> : null}
                {tab === 'credits' ? (
                  <ClientCreditsTab
                    portfolioId={portfolioId}
                    clientId={clientId}
                    currency={currency}
                    balance={credits.data?.balance ?? null}
                    history={credits.data?.history ?? []}
                    loading={credits.loading}
                    error={credits.error}
                    reload={reloadCredits}
                  />
                ) : null}
                {tab === 'emails' ? <ClientEmailsTab portfolioId={portfolioId} clientId={clientId} /> : null}
              </div>
            </>
          ) : null}
        </CardContent>
      </Card>

      {debug ? (
        <ClientDetailsDebug details={shown} error={details.error ? errorMessage(details.error, details.error) : null} />
      ) : null}

      {client ? (
        <ClientEditDialog
          client={{ ...client, company: client.company ?? (client as Json).company_name } as Client}
          open={editing}
          onClose={() => setEditing(false)}
          onUpdate={(saved) => {
            const company = (saved as Json).company ?? (saved as Json).company_name;
            details.setData((previous) =>
              previous
                ? { ...previous, client: { ...previous.client, ...saved, company, company_name: company } as Client }
                : previous,
            );
          }}
        />
      ) : null}
    </div>
  );
}
