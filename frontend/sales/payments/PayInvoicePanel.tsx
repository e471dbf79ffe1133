import { useEffect, useState } from 'react';
import { requireSuccess } from '@/core/api';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Field, Input } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { gatewaysApi, readGateways } from './api';
import GatewayChoice from './GatewayChoice';
import { handOver } from './handOver';
import { amountEntry, amountToSend, prefillAmount, preselectGateway, readPaymentSession } from './paymentRules';

interface PanelInvoice {
  id: number;
  invoice_number?: string;
  total_amount?: unknown;
  balance_due?: unknown;
}

/** The billing view's "Pay Invoice" panel: gateways of the chosen invoice, an amount, "Pay Now". */
export default function PayInvoicePanel({
  portfolioId,
  invoice,
  loadGateways,
}: {
  portfolioId: string | number;
  invoice: PanelInvoice | null;
  /** Gateways load only after the user chose a row. */
  loadGateways: boolean;
}) {
  const invoiceId = invoice?.id;
  const gateways = useResource(
    loadGateways && invoiceId !== undefined
      ? async () => readGateways(await gatewaysApi.forInvoice(portfolioId, invoiceId))
      : null,
    [portfolioId, invoiceId, loadGateways],
    { errorMessage: 'Failed to load payment gateways' },
  );
  const list = gateways.data ?? [];
  const [selectedId, setSelectedId] = useState<number | undefined>(undefined);
  const [amount, setAmount] = useState('');

  useEffect(() => {
    setSelectedId(preselectGateway(gateways.data ?? [])?.id);
  }, [gateways.data]);
  useEffect(() => {
    setAmount(prefillAmount(invoice?.balance_due ?? invoice?.total_amount));
  }, [invoice]);

  const payment = useMutation(
    async () => {
      const value = amountToSend(amount);
      if (value === null) throw new Error('Amount must have exactly two decimals (e.g. 250.00)');
      const reply = requireSuccess(
        await gatewaysApi.session(portfolioId, invoiceId!, {
          gateway_id: selectedId,
          amount: value,
          item_name: `Invoice #${invoice?.invoice_number ?? ''}`,
        }),
        'Failed to start payment',
      );
      handOver(readPaymentSession(reply));
    },
    [portfolioId, invoiceId],
    { errorMessage: 'Failed to start payment' },
  );

  if (!invoice) return null;
  return (
    <Card>
      <CardHeader>
        <CardTitle>Pay Invoice {invoice.invoice_number}</CardTitle>
        <CardDescription>Select a gateway to pay this invoice online</CardDescription>
      </CardHeader>
      <CardContent className="space-y-4">
        {!loadGateways ? <p className="text-sm text-muted-foreground">Click a row to load payment options.</p> : null}
        {gateways.loading ? <p className="text-sm text-muted-foreground">Loading gateways...</p> : null}
        <ErrorBanner message={gateways.error} />
        {loadGateways && !gateways.loading && !gateways.error && list.length === 0 ? (
          <p className="text-sm text-muted-foreground">No payment gateways available for this invoice.</p>
        ) : null}
        {list.length > 0 ? (
          <>
            <GatewayChoice gateways={list} selectedId={selectedId} onSelect={(gateway) => setSelectedId(gateway.id)} />
            <Field label="Amount to Pay" htmlFor="pay-amount">
              <Input
                id="pay-amount"
                placeholder="e.g. 250.00"
                value={amount}
                onChange={(e) => setAmount(amountEntry(e.target.value))}
              />
            </Field>
            <ErrorBanner message={payment.error} />
            <Button
              disabled={payment.pending || selectedId === undefined || amountToSend(amount) === null}
              onClick={() => void payment.run()}
            >
              {payment.pending ? 'Redirecting...' : 'Pay Now'}
            </Button>
          </>
        ) : null}
      </CardContent>
    </Card>
  );
}
