import { useEffect, useState } from 'react';
import { useNavigate, useParams, useSearchParams } from 'react-router';
import { requireSuccess } from '@/core/api';
import { errorMessage } from '@/core/api/http';
import { useAuth } from '@/core/auth/AuthState';
import { toast } from '@/core/lib/toast';
import { Button, Card, CardContent, CardHeader, CardTitle } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { gatewaysApi } from './api';
import { handOver } from './handOver';
import { amountToSend, readPaymentSession, type PaymentSession } from './paymentRules';

/** Starts a payment for an invoice through one gateway kind and hands the browser over to it. */
export default function InvoicePaymentView() {
  const navigate = useNavigate();
  const { invoiceId, gatewayType } = useParams();
  const [params] = useSearchParams();
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const amountText = params.get('amount');
  const [session, setSession] = useState<PaymentSession | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(true);

  useEffect(() => {
    if (!invoiceId || !gatewayType) {
      toast({ title: 'Invalid route', description: 'Missing invoice or gateway type.', variant: 'destructive' });
      navigate(-1);
      return;
    }
    let live = true;
    const start = async () => {
      if (portfolioId === undefined) throw new Error('No active portfolio');
      const amount = amountText === null ? undefined : amountToSend(amountText);
      if (amount === null) throw new Error('Amount must have exactly two decimals (e.g. 250.00)');
      const reply = requireSuccess(
        await gatewaysApi.session(portfolioId, invoiceId, { gateway_type: gatewayType, amount }),
        'Failed to start payment',
      );
      return readPaymentSession(reply);
    };
    start().then(
      (started) => {
        if (!live) return;
        setSession(started);
        setBusy(false);
        // A short pause lets the page show what is happening before it leaves.
        setTimeout(() => handOver(started), 100);
      },
      (caught: unknown) => {
        if (!live) return;
        const message = errorMessage(caught, 'Please try again.');
        setError(message);
        setBusy(false);
        toast({ title: 'Failed to start payment', description: message, variant: 'destructive' });
      },
    );
    return () => {
      live = false;
    };
  }, [invoiceId, gatewayType, portfolioId, amountText, navigate]);

  return (
    <Card className="mx-auto max-w-lg">
      <CardHeader>
        <CardTitle>
          <h1>Invoice Payment</h1>
        </CardTitle>
      </CardHeader>
      <CardContent className="space-y-4">
        {busy ? <p className="text-muted-foreground">Preparing payment session...</p> : null}
        <ErrorBanner message={error ? `Failed to start payment: ${error}` : null} />
        {!busy && !session ? <p>No session created.</p> : null}
        {session?.kind === 'form' ? (
          <form method={session.method} action={session.action}>
            {Object.entries(session.fields).map(([name, value]) => (
              <input key={name} type="hidden" name={name} value={value} />
            ))}
            <Button type="submit">Continue to payment</Button>
          </form>
        ) : null}
        <Button variant="outline" onClick={() => navigate(-1)}>
          Back
        </Button>
      </CardContent>
    </Card>
  );
}
