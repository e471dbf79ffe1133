import { CheckCircle2 } from 'lucide-react';
import { useNavigate } from 'react-router';
import { Button, Card } from '@/core/ui';

export default function PaymentCompleteView() {
  const navigate = useNavigate();
  return (
    <main className="flex min-h-screen items-center justify-center p-6">
      <Card className="max-w-md space-y-4 p-8 text-center">
        <CheckCircle2 className="mx-auto h-12 w-12 text-success" aria-hidden="true" />
        <h1 className="text-2xl font-semibold">Payment Complete</h1>
        <p className="text-muted-foreground">Thank you! Your payment has been processed. You may close this window.</p>
        <Button onClick={() => navigate('/')}>Return Home</Button>
      </Card>
    </main>
  );
}
