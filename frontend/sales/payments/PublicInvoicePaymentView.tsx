import { useEffect, useState } from 'react';
import { useParams } from 'react-router';
import { requireSuccess, publicAssetUrl } from '@/core/api';
import { formatDate } from '@/core/lib/dates';
import { saveFile } from '@/core/lib/files';
import { formatMoney, toAmount } from '@/core/lib/money';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Field, Input, TableHead } from '@/core/ui';
import { Dialog } from '@/core/ui/Dialog';
import { Badge, ErrorBanner } from '@/core/ui/Feedback';
import { publicInvoiceApi, readPublicDetails } from './api';
import GatewayChoice from './GatewayChoice';
import { handOver, rememberPaymentPage } from './handOver';
import { amountToSend, flag, prefillAmount, preselectGateway, readPaymentSession } from './paymentRules';
import PublicPortfolioCard from './PublicPortfolioCard';

const PAID_WORDS = ['paid', 'complete', 'settled'];
const text = (value: unknown) => (value === undefined || value === null ? '' : String(value));

/** The page an invoice's recipient opens from the link: no sign-in, only what the token reaches. */
export default function PublicInvoicePaymentView() {
  const { token = '' } = useParams();
  const details = useResource(
    token ? async () => readPublicDetails(requireSuccess(await publicInvoiceApi.details(token), 'Failed to load invoice')) : null,
    [token],
    {
      errorMessage: 'Failed to load invoice',
    },
  );
  const portfolio = details.data?.portfolio ?? {};
  const invoice = details.data?.invoice ?? {};
  const gateways = details.data?.gateways ?? [];
  const [selectedId, setSelectedId] = useState<number | undefined>(undefined);
  const [amount, setAmount] = useState('');
  const business = text(portfolio.trading_name) || text(portfolio.name);

  useEffect(() => {
    if (!details.data) return;
    setSelectedId(preselectGateway(details.data.gateways)?.id);
    setAmount(prefillAmount(details.data.invoice.balance_due ?? details.data.invoice.total_amount));
  }, [details.data]);
  useEffect(() => {
    document.title = business ? `Invoice Payment Request - ${business}` : 'Invoice Payment Request';
  }, [business]);

  const payment = useMutation(
    async () => {
      const value = amountToSend(amount);
      if (value === null) throw new Error('Amount must have exactly two decimals (e.g. 250.00)');
      const gateway = gateways.find((g) => g.id === selectedId);
      if (!gateway || !flag(gateway.is_active)) throw new Error('Selected gateway is inactive');
      const reply = requireSuccess(
        await publicInvoiceApi.session(token, {
          gateway_id: gateway.id,
          amount: value,
          item_name: `Invoice #${text(invoice.invoice_number)}`,
        }),
        'Failed to start payment',
      );
      rememberPaymentPage(`/public/invoice/${encodeURIComponent(token)}/pay`);
      handOver(readPaymentSession(reply));
      return true;
    },
    [token],
    { errorMessage: 'Failed to start payment' },
  );

  const pdf = useMutation(
    async () => {
      const bytes = await publicInvoiceApi.pdf(token);
      saveFile(`${text(invoice.invoice_number).replace(/[^\w.-]+/g, '_') || 'invoice'}.pdf`, bytes, 'application/pdf');
    },
    [token, invoice.invoice_number],
    { errorMessage: 'Failed to download the PDF' },
  );

  if (!token) return <p className="p-6">Missing payment token</p>;
  const currency = text(invoice.currency) || text(portfolio.currency) || 'ZAR';
  const money = (value: unknown) => formatMoney(value, currency);
  const paid = PAID_WORDS.includes(text(invoice.status).toLowerCase());
  const client =
    text(invoice.company) || text(invoice.client_company) || `${text(invoice.first_name)} ${text(invoice.last_name)}`.trim();
  const items = Array.isArray(invoice.items) ? (invoice.items as Record<string, unknown>[]) : [];
  const logo = (portfolio.logo_url ? publicAssetUrl(portfolio.logo_url) : '') ?? '';

  return (
    <main className="mx-auto max-w-3xl space-y-6 p-6">
      {details.loading ? <p className="text-muted-foreground">Loading invoice...</p> : null}
      <ErrorBanner message={details.error} />
      {details.data ? (
        <>
          <PublicPortfolioCard portfolio={portfolio} name={business || 'Portfolio'} logo={logo} />
          <Card>
            <CardHeader>
              <CardTitle>
                <span>Invoice {text(invoice.invoice_number)}</span>{' '}
                <Badge tone={paid ? 'success' : 'neutral'}>{paid ? 'Paid' : 'Unpaid'}</Badge>
              </CardTitle>
              <CardDescription>{client}</CardDescription>
            </CardHeader>
            <CardContent className="space-y-4 text-sm">
              <dl className="grid grid-cols-3 gap-2">
                <div>
                  <dt className="text-muted-foreground">Issued</dt>
                  <dd>{formatDate(invoice.issue_date)}</dd>
                </div>
                <div>
                  <dt className="text-muted-foreground">Due</dt>
                  <dd>{formatDate(invoice.due_date)}</dd>
                </div>
                <div>
                  <dt className="text-muted-foreground">Total</dt>
                  <dd className="font-semibold">{money(invoice.total_amount)}</dd>
                </div>
              </dl>
              <table className="w-full" aria-label="Items">
                <TableHead columns={['Description', 'Qty', 'Unit Price', 'Total']} cellClassName="py-1 pr-2" />
                <tbody>
                  {items.map((item, index) => (
                    <tr key={index} className="border-b border-border">
                      <td className="py-1 pr-2">{text(item.description)}</td>
                      <td className="py-1 pr-2">{text(item.quantity)}</td>
                      <td className="py-1 pr-2">{formatMoney(item.unit_price, currency, { maximumFractionDigits: 4 })}</td>
                      <td className="py-1 pr-2">{money(item.total_price)}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
              <dl className="ml-auto w-full max-w-xs space-y-1" data-testid="public-totals">
                <div className="flex justify-between">
                  <dt>Subtotal</dt>
                  <dd>{money(invoice.subtotal)}</dd>
                </div>
                {toAmount(invoice.tax_amount) !== 0 ? (
                  <div className="flex justify-between">
                    <dt>VAT ({text(invoice.tax_rate)}%)</dt>
                    <dd>{money(invoice.tax_amount)}</dd>
                  </div>
                ) : null}
                {toAmount(invoice.discount_amount) !== 0 ? (
                  <div className="flex justify-between">
                    <dt>Discount</dt>
                    <dd>-{money(invoice.discount_amount)}</dd>
                  </div>
                ) : null}
                <div className="flex justify-between font-semibold">
                  <dt>Total</dt>
                  <dd>{money(invoice.total_amount)}</dd>
                </div>
                {toAmount(invoice.amount_paid) !== 0 ? (
                  <div className="flex justify-between">
                    <dt>Paid</dt>
                    <dd>-{money(invoice.amount_paid)}</dd>
                  </div>
                ) : null}
                <div className="flex justify-between font-semibold">
                  <dt>Balance due</dt>
                  <dd>{money(invoice.balance_due)}</dd>
                </div>
              </dl>
              <Button variant="outline" disabled={pdf.pending} onClick={() => void pdf.run()}>
                {pdf.pending ? 'Preparing PDF…' : 'Download PDF'}
              </Button>
              <ErrorBanner message={pdf.error} />
            </CardContent>
          </Card>
          {text(invoice.status).toLowerCase() === 'draft' ? (
            <p>This invoice has not been issued yet, so it cannot be paid.</p>
          ) : paid ? (
            <p>This invoice is already paid. No payment methods are available.</p>
          ) : gateways.length === 0 ? (
            <p>No payment methods are available for this portfolio.</p>
          ) : (
            <Card>
              <CardHeader>
                <CardTitle>Choose Payment Method</CardTitle>
                <CardDescription>Select your preferred payment option below</CardDescription>
              </CardHeader>
              <CardContent className="space-y-4">
                <GatewayChoice gateways={gateways} selectedId={selectedId} onSelect={(g) => setSelectedId(g.id)} />
                <Field label="Amount to Pay" htmlFor="public-amount">
                  <Input id="public-amount" readOnly value={amount} />
                  <p className="text-xs text-muted-foreground">This is the balance due on the invoice</p>
                </Field>
                <ErrorBanner message={payment.error} />
                <Button
                  disabled={payment.pending || selectedId === undefined || amountToSend(amount) === null}
                  onClick={() => void payment.run()}
                >
                  {payment.pending ? 'Redirecting to Payment Gateway...' : 'Pay Now'}
                </Button>
              </CardContent>
            </Card>
          )}
        </>
      ) : null}
      <Dialog
        open={payment.pending}
        onOpenChange={() => undefined}
        title="Redirecting to Payment Gateway"
        description="Please wait while we redirect you to the secure payment gateway..."
      >
        <p className="text-sm text-muted-foreground">Do not close this window or press the back button</p>
      </Dialog>
      <footer className="text-center text-xs text-muted-foreground">Powered by Vessra</footer>
    </main>
  );
}
