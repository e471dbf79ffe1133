import { useState } from 'react';
import { Pencil, Plus, Trash2 } from 'lucide-react';
import { rejectRefusal, requireSuccess } from '@/core/api';
import { errorMessage } from '@/core/api/http';
import { useAuth } from '@/core/auth/AuthState';
import { formatDate } from '@/core/lib/dates';
import { toast } from '@/core/lib/toast';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardDescription, CardHeader, CardTitle, Spinner, TableHead } from '@/core/ui';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { Badge, ErrorBanner } from '@/core/ui/Feedback';
import { gatewaysApi, readGateways, readPublicAddress, serviceApi, type PublicAddress } from './api';
import GatewayCreateDialog from './GatewayCreateDialog';
import GatewayEditDialog from './GatewayEditDialog';
import { secondSecretLabel } from './gatewayForms';
import { flag, gatewayKindLabel, type Gateway } from './paymentRules';

export default function PaymentGatewaySettingsView() {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const list = useResource(
    portfolioId === undefined
      ? null
      : async () => readGateways(requireSuccess(await gatewaysApi.list(portfolioId), 'Failed to load payment gateways')),
    [portfolioId],
    { errorMessage: 'Failed to load payment gateways' },
  );
  const address = useResource(
    async () => readPublicAddress(requireSuccess(await serviceApi.publicAddress(), 'Failed to load the public address')),
    [],
    { errorMessage: 'Failed to load the public address' },
  );
  const [adding, setAdding] = useState(false);
  const [editing, setEditing] = useState<Gateway | null>(null);
  const [removing, setRemoving] = useState<Gateway | null>(null);
  const gateways = list.data ?? [];

  const toggle = async (gateway: Gateway) => {
    const active = flag(gateway.is_active);
    try {
      requireSuccess(await gatewaysApi.update(portfolioId!, gateway.id, { is_active: !active }), 'Failed to update gateway');
      toast({ title: `Gateway ${active ? 'disabled' : 'enabled'}` });
      list.reload();
    } catch (error) {
      toast({ title: 'Failed to update gateway', description: errorMessage(error, 'Please try again.'), variant: 'destructive' });
    }
  };
  const testConnection = async (gateway: Gateway) => {
    try {
      requireSuccess(await gatewaysApi.testConnection(portfolioId!, gateway.id), 'Connection failed');
      toast({ title: 'Connection works', description: `${gateway.gateway_name} accepted the stored credentials.` });
    } catch (error) {
      toast({ title: 'Connection failed', description: errorMessage(error, 'Please try again.'), variant: 'destructive' });
    }
  };
  const removal = useMutation(
    async (gateway: Gateway) => rejectRefusal(await gatewaysApi.remove(portfolioId!, gateway.id), 'Failed to delete gateway'),
    [portfolioId],
    {
      errorMessage: 'Failed to delete gateway',
    },
  );
  const remove = async () => {
    if (!removing) return;
    const result = await removal.run(removing);
    if (!result.ok) return;
    toast({ title: 'Gateway deleted successfully' });
    setRemoving(null);
    list.reload();
  };

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">Payment Gateways</h1>
          <p className="text-sm text-muted-foreground">Configure payment gateway integrations for processing payments</p>
        </div>
        <Button disabled={portfolioId === undefined} onClick={() => setAdding(true)}>
          <Plus className="h-4 w-4" aria-hidden="true" /> Add Gateway
        </Button>
      </div>
      <PublicAddressCard address={address.data ?? null} error={address.error} />
      {list.loading && !list.data ? <Spinner className="h-6 w-6" /> : null}
      <ErrorBanner message={list.error} />
      {gateways.length > 0 ? (
        <Card className="overflow-x-auto">
          <CardHeader>
            <CardTitle>Configured Gateways</CardTitle>
            <CardDescription>Manage your existing payment gateway integrations</CardDescription>
          </CardHeader>
          <table className="w-full text-sm">
            <TableHead columns={['Name', 'Type', 'Credentials', 'Status', 'Mode', 'Default', 'Created', 'Actions']} />
            <tbody>
              {gateways.map((gateway) => (
                <tr key={gateway.id} className="border-t border-border">
                  <td className="px-4 py-3 font-medium">{gateway.gateway_name}</td>
                  <td className="px-4 py-3">{gatewayKindLabel(gateway.gateway_type)}</td>
                  <td className="px-4 py-3 text-xs">
                    {gateway.merchant_id ? <p>ID: {gateway.merchant_id}</p> : null}
                    {gateway.merchant_key_masked ? <p>Key: {gateway.merchant_key_masked}</p> : null}
                    {gateway.has_passphrase ? <p>{secondSecretLabel(gateway.gateway_type ?? '')}: ••••</p> : null}
                  </td>
                  <td className="px-4 py-3">
                    <Badge tone={flag(gateway.is_active) ? 'success' : 'muted'}>
                      {flag(gateway.is_active) ? 'Active' : 'Inactive'}
                    </Badge>
                  </td>
                  <td className="px-4 py-3">{flag(gateway.test_mode) ? 'Test' : 'Live'}</td>
                  <td className="px-4 py-3">{flag(gateway.is_default) ? 'Default' : ''}</td>
                  <td className="px-4 py-3">{formatDate(gateway.created_at)}</td>
                  <td className="px-4 py-3">
                    <div className="flex items-center gap-2">
                      <Button
                        variant="ghost"
                        size="icon"
                        aria-label={`Edit ${gateway.gateway_name}`}
                        onClick={() => setEditing(gateway)}
                      >
                        <Pencil className="h-4 w-4" aria-hidden="true" />
                      </Button>
                      {gateway.gateway_type === 'yoco' || gateway.gateway_type === 'ikhokha' ? (
                        <Button variant="outline" size="sm" onClick={() => void testConnection(gateway)}>
                          Test connection
                        </Button>
                      ) : null}
                      <input
                        type="checkbox"
                        role="switch"
                        aria-label={`${gateway.gateway_name} enabled`}
                        checked={flag(gateway.is_active)}
                        onChange={() => void toggle(gateway)}
                      />
                      <Button
                        variant="ghost"
                        size="icon"
                        aria-label={`Delete ${gateway.gateway_name}`}
                        onClick={() => {
                          removal.reset();
                          setRemoving(gateway);
                        }}
                      >
                        <Trash2 className="h-4 w-4" aria-hidden="true" />
                      </Button>
                    </div>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </Card>
      ) : null}
      {portfolioId !== undefined ? (
        <GatewayCreateDialog
          open={adding}
          portfolioId={portfolioId}
          portfolioName={currentPortfolio?.name}
          onClose={() => setAdding(false)}
          onCreated={list.reload}
        />
      ) : null}
      {editing && portfolioId !== undefined ? (
        <GatewayEditDialog
          portfolioId={portfolioId}
          gateway={editing}
          onClose={() => setEditing(null)}
          onSaved={() => {
            setEditing(null);
            list.reload();
          }}
        />
      ) : null}
      <ConfirmDialog
        open={removing !== null}
        title="Delete payment gateway?"
        text="Are you sure you want to delete this payment gateway?"
        busy={removal.pending}
        error={removal.error}
        onCancel={() => setRemoving(null)}
        onConfirm={() => void remove()}
      />
    </div>
  );
}

/** Where gateways send their payment notices and clients open their links: VESSRA_PUBLIC_URL. */
function PublicAddressCard({ address, error }: { address: PublicAddress | null; error?: string | null }) {
  if (!address) return <ErrorBanner message={error} />;
  return (
    <Card>
      <CardHeader>
        <CardTitle>Public address</CardTitle>
        <CardDescription>
          Payment notices and the links sent to clients use this address (the service&apos;s VESSRA_PUBLIC_URL setting).
        </CardDescription>
      </CardHeader>
      <dl className="grid gap-2 px-6 pb-6 text-sm sm:grid-cols-[max-content_1fr] sm:gap-x-4">
        <dt className="text-muted-foreground">Public address</dt>
        <dd className="break-all font-mono">{address.public_url}</dd>
        <dt className="text-muted-foreground">Payment notices</dt>
        <dd className="break-all font-mono">{address.payment_notify_url}</dd>
        <dt className="text-muted-foreground">Yoco webhook</dt>
        <dd className="break-all font-mono">{address.yoco_webhook_url}</dd>
        <dt className="text-muted-foreground">iKhokha callback</dt>
        <dd className="break-all font-mono">{address.ikhokha_callback_url}</dd>
      </dl>
      {address.is_loopback ? (
        <ErrorBanner
          className="mx-6 mb-6"
          message={`The gateway and your clients cannot reach ${address.public_url}: it is this computer's own address. Set VESSRA_PUBLIC_URL to the address the service is reachable at before taking payments.`}
        />
      ) : null}
    </Card>
  );
}
