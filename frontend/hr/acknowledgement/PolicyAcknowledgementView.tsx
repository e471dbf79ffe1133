import { useEffect, useState } from 'react';
import { useSearchParams } from 'react-router';
import { errorMessage } from '@/core/api';
import { formatDate } from '@/core/lib/dates';
import { Button, Card, CardContent, CardHeader, CardTitle, Field, Input } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { acknowledgementApi, readAcknowledgement, type AcknowledgementDocument } from '../documentationApi';
import SafeHtml from '../shared/SafeHtml';

const LOAD_FAILED = 'Failed to load the document';

/** The public page where an employee acknowledges a document issued to them, by the link's token. */
export default function PolicyAcknowledgementView() {
  const [params] = useSearchParams();
  const token = params.get('token') ?? '';
  const [issued, setIssued] = useState<AcknowledgementDocument | null>(null);
  const [loadError, setLoadError] = useState<string | null>(token ? null : 'Missing token');
  const [loading, setLoading] = useState(Boolean(token));
  const [name, setName] = useState('');
  const [busy, setBusy] = useState(false);
  const [sendError, setSendError] = useState<string | null>(null);

  useEffect(() => {
    if (!token) return;
    let live = true;
    acknowledgementApi
      .read(token)
      .then((reply) => {
        if (!live) return;
        const read = readAcknowledgement(reply);
        if (!read) throw new Error(LOAD_FAILED);
        setIssued(read);
        setName(read.employee_name ?? '');
      })
      .catch((caught: unknown) => {
        if (live) setLoadError(errorMessage(caught, LOAD_FAILED));
      })
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [token]);

  const acknowledge = async () => {
    setBusy(true);
    setSendError(null);
    try {
      const read = readAcknowledgement(await acknowledgementApi.acknowledge(token, name.trim()));
      setIssued((current) => ({ ...current, ...read, acknowledged_at: read?.acknowledged_at ?? new Date().toISOString() }));
    } catch (caught) {
      // The form keeps the name so the employee can try again.
      setSendError(errorMessage(caught, 'Acknowledgement failed'));
    } finally {
      setBusy(false);
    }
  };

  return (
    <main className="mx-auto max-w-3xl space-y-4 p-4">
      <Card>
        <CardHeader>
          {issued?.business_name ? <p className="text-sm text-muted-foreground">{issued.business_name}</p> : null}
          <CardTitle>{loading ? 'Loading document...' : issued?.title || 'Document'}</CardTitle>
        </CardHeader>
        <CardContent className="space-y-4">
          {loading ? <p>Fetching document…</p> : null}
          {loadError ? (
            <div role="alert">
              <p className="font-medium">{loadError}</p>
              <p className="text-sm">Check that your link is correct or ask your employer for a new one.</p>
            </div>
          ) : null}
          {issued && !loadError ? (
            <>
              {issued.employee_name ? <p className="text-sm">Issued to {issued.employee_name}</p> : null}
              <div className="rounded border border-border p-4">
                <SafeHtml html={issued.body_html} empty="No content" />
              </div>
              {issued.acknowledged_at ? (
                <p role="status" className="rounded border border-green-700 p-4 text-sm">
                  {`Thank you. Your acknowledgement was recorded on ${formatDate(issued.acknowledged_at)}.`}
                </p>
              ) : (
                <section className="space-y-3" aria-label="Acknowledge">
                  <Field label="Your full name" htmlFor="acknowledger-name">
                    <Input id="acknowledger-name" value={name} maxLength={255} onChange={(e) => setName(e.target.value)} />
                  </Field>
                  <ErrorBanner message={sendError} />
                  <Button onClick={acknowledge} disabled={busy}>
                    {busy ? 'Recording...' : 'I acknowledge'}
                  </Button>
                </section>
              )}
            </>
          ) : null}
        </CardContent>
      </Card>
    </main>
  );
}
