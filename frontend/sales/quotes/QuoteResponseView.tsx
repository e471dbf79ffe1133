import { useEffect, useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { Button, Card, CardContent, CardHeader, CardTitle } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import PublicQuoteSummary from '@/sales/sharing/PublicQuoteSummary';
import { getQuotePdfUrl, getQuoteRespondUrl } from './api';

type Answer = 'accept' | 'decline';

function answerOf(value: string | null): Answer | null {
  const lower = (value ?? '').toLowerCase();
  return lower === 'accept' || lower === 'decline' ? lower : null;
}

/**
 * The public page of a quote's e-mail link. It hands the recipient over to the service's own
 * response page, which shows the quote and asks for a confirmation before anything changes.
 */
export default function QuoteResponseView() {
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const token = params.get('token') ?? '';
  const [answer, setAnswer] = useState<Answer | null>(() => answerOf(params.get('action')));

  useEffect(() => {
    if (token && answer) window.location.replace(getQuoteRespondUrl(token, answer));
  }, [token, answer]);

  return (
    <main className="mx-auto flex min-h-screen max-w-2xl items-center p-6">
      <Card className="w-full">
        <CardHeader>
          <CardTitle>{token && answer ? 'Processing your response…' : 'Quotation Response'}</CardTitle>
        </CardHeader>
        <CardContent className="space-y-4">
          {!token ? (
            <>
              <ErrorBanner message="Missing token. Please use the link provided in your quotation email." />
              <Button onClick={() => navigate('/')}>Go to Home</Button>
            </>
          ) : answer ? (
            <p className="text-sm text-muted-foreground">Please wait while we update the quotation.</p>
          ) : (
            <>
              <PublicQuoteSummary token={token} pdfUrl={getQuotePdfUrl(token)} />
              <p className="text-sm">Please choose an option below to respond to the quotation.</p>
              <div className="flex gap-2">
                <Button onClick={() => setAnswer('accept')}>Accept</Button>
                <Button variant="outline" onClick={() => setAnswer('decline')}>
                  Decline
                </Button>
              </div>
            </>
          )}
        </CardContent>
      </Card>
    </main>
  );
}
