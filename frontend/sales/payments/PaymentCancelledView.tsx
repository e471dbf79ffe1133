import { XCircle } from 'lucide-react';
import { useNavigate } from 'react-router';
import { Button, Card } from '@/core/ui';
import { paymentPageToRetry } from './handOver';

export default function PaymentCancelledView() {
  const navigate = useNavigate();
  const retry = paymentPageToRetry();
  return (
    <main className="flex min-h-screen items-center justify-center p-6">
      <Card className="max-w-md space-y-4 p-8 text-center">
        <XCircle className="mx-auto h-12 w-12 text-destructive" aria-hidden="true" />
        <h1 className="text-2xl font-semibold">Payment Cancelled</h1>
        <p className="text-muted-foreground">Your payment was cancelled. No charges were made to your account.</p>
        <div className="flex justify-center gap-2">
          {retry ? (
            <Button variant="outline" onClick={() => navigate(retry)}>
              Try Again
            </Button>
          ) : null}
          <Button onClick={() => navigate('/')}>Return Home</Button>
        </div>
      </Card>
    </main>
  );
}
