import { useEffect, useState } from 'react';
import { useSearchParams } from 'react-router';
import { ApiError, errorMessage } from '@/core/api';
import { formatSastDateTime } from '@/core/lib/dates';
import { API_BASE_URL } from '@/core/config';
import { toast } from '@/core/lib/toast';
import { Button, Card, CardContent, CardHeader, CardTitle, Input } from '@/core/ui';
import { publicContractApi, type PublicContract } from '../api';
import SafeHtml from '../shared/SafeHtml';
import SignaturePad from '../shared/SignaturePad';
import { signedImageUrl } from '../shared/links';

const capitalise = (s: string) => s.charAt(0).toUpperCase() + s.slice(1);

/** What went wrong reading the link, in words. */
export function loadProblem(caught: unknown): string {
  const status = caught instanceof ApiError ? caught.status : 0;
  if (status === 404)
    return 'This signing link is not valid. It may have been replaced by a newer link (for example by a reminder).';
  if (status === 410) return 'This signing link has expired.';
  if (status === 429) return 'Too many attempts from this connection. Wait a minute and try again.';
  if (status === 0) return 'The contract could not be loaded: check your internet connection and try again.';
  return `The contract could not be loaded: ${errorMessage(caught, 'the server did not answer as expected')}.`;
}

/** What went wrong signing, in words. */
export function signProblem(caught: unknown): string {
  const status = caught instanceof ApiError ? caught.status : 0;
  if (status === 404) return 'This signing link no longer works: ask the sender for a new one.';
  if (status === 410) return 'This signing link has expired: ask the sender for a new one.';
  if (status === 409) return 'This contract was signed, declined or withdrawn already. Reload the page to see it.';
  if (status === 0) return 'Your signature was not sent: check your internet connection and try again.';
  return errorMessage(caught, 'Your signature was not recorded. Try again.');
}

/** The public signing page: reads the contract by the link's token, shows it, records the signature. */
export default function ContractSigningView() {
  const [params] = useSearchParams();
  const token = params.get('token') ?? '';
  const [contract, setContract] = useState<PublicContract | null>(null);
  const [error, setError] = useState<string | null>(token ? null : 'Missing token');
  const [loading, setLoading] = useState(Boolean(token));
  const [name, setName] = useState('');
  const [nameTouched, setNameTouched] = useState(false);
  const [accepted, setAccepted] = useState(false);
  const [signature, setSignature] = useState('');
  const [signedHere, setSignedHere] = useState(false);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (!token) return;
    let live = true;
    publicContractApi
      .read(token)
      .then((read) => {
        if (!live) return;
        setContract(read);
        setName(read.signature?.signer_name || read.employee_name || '');
      })
      .catch((caught: unknown) => {
        if (live) setError(loadProblem(caught));
      })
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [token]);

  const signed = signedHere || Boolean(contract?.signature?.signed) || contract?.status === 'signed';
  const [declining, setDeclining] = useState(false);
  const [declineReason, setDeclineReason] = useState('');
  const declined = contract?.status === 'declined';

  const decline = async () => {
    if (!contract?.id) return;
    setBusy(true);
    try {
      await publicContractApi.decline(token, { contract_id: contract.id, reason: declineReason.trim() });
      setContract({ ...contract, status: 'declined' });
      setDeclining(false);
      toast({ title: 'Contract declined', description: 'The sender has been told.' });
    } catch (caught) {
      toast({ title: 'Decline failed', description: signProblem(caught), variant: 'destructive' });
    } finally {
      setBusy(false);
    }
  };

  const sign = async () => {
    if (!contract?.id)
      return toast({ title: 'Contract missing', description: 'Reload the page and try again.', variant: 'destructive' });
    if (!accepted)
      return toast({
        title: 'Please confirm acceptance',
        description: 'Tick the acceptance checkbox before signing.',
        variant: 'destructive',
      });
    if (!name.trim()) return toast({ title: 'Name required', description: 'Type your full name.', variant: 'destructive' });
    if (!signature)
      return toast({ title: 'Draw signature', description: 'Please draw your signature in the box.', variant: 'destructive' });
    setBusy(true);
    try {
      await publicContractApi.sign(token, { contract_id: contract.id, name: name.trim(), signature_data_url: signature });
      const signedAt = new Date().toISOString();
      setContract({
        ...contract,
        status: 'signed',
        signed_at: signedAt,
        signature: { ...contract.signature, signed: true, signer_name: name.trim(), signed_at: signedAt },
      });
      setSignedHere(true);
      toast({ title: 'Contract signed' });
    } catch (caught) {
      toast({ title: 'Sign failed', description: signProblem(caught), variant: 'destructive' });
    } finally {
      setBusy(false);
    }
  };

  const image = signedImageUrl(API_BASE_URL, contract?.signature?.signature_image_url);
  return (
    <main className="mx-auto max-w-3xl space-y-4 p-4">
      <Card>
        <CardHeader>
          <CardTitle>{loading ? 'Loading contract...' : contract?.title || 'Contract'}</CardTitle>
        </CardHeader>
        <CardContent className="space-y-4">
          {loading ? <p>Fetching contract details…</p> : null}
          {error ? (
            <div role="alert">
              <p className="font-medium">{error}</p>
              <p className="text-sm">Check that your link is correct or request a new one.</p>
            </div>
          ) : null}
          {contract && !error ? (
            <>
              <dl className="grid grid-cols-[6rem_1fr] gap-1 text-sm">
                <dt className="font-medium">Issued to</dt>
                <dd>{contract.employee_name || 'Employee'}</dd>
                <dt className="font-medium">Status</dt>
                <dd>{signed ? 'Signed' : contract.status ? capitalise(contract.status) : 'Pending'}</dd>
              </dl>
              <div className="rounded border border-border p-4">
                <SafeHtml html={contract.body_html} empty="No content" />
              </div>
              {declined ? (
                <section className="rounded border border-border p-4 text-sm" aria-label="Contract Declined">
                  <h2 className="font-semibold">Contract Declined</h2>
                  <p>You declined this contract. The sender has been told; they may send you a corrected one.</p>
                </section>
              ) : signed ? (
                <section className="space-y-1 rounded border border-green-700 p-4 text-sm" aria-label="Contract Acknowledged">
                  <h2 className="font-semibold">Contract Acknowledged</h2>
                  <p>This contract has been acknowledged electronically.</p>
                  <p>Signer: {contract.signature?.signer_name || name || contract.employee_name || '—'}</p>
                  <p>Signed At: {formatSastDateTime(contract.signature?.signed_at || contract.signed_at)}</p>
                  <p>IP: {contract.signature?.ip || '—'}</p>
                  <div>
                    Signature Image:{' '}
                    {image && !signedHere ? (
                      <img src={image} alt="Signature" className="mt-1 h-20 bg-white" />
                    ) : (
                      'No signature image stored.'
                    )}
                  </div>
                </section>
              ) : (
                <section className="space-y-3">
                  <label className="flex items-start gap-2 text-sm">
                    <input type="checkbox" className="mt-1" checked={accepted} onChange={(e) => setAccepted(e.target.checked)} />I
                    have read and agree to the full terms of this contract and confirm my intent to sign it electronically. I
                    understand this electronic signature is legally binding.
                  </label>
                  {!contract.employee_name ? (
                    <div className="space-y-1">
                      <label htmlFor="signer-name" className="text-sm font-medium">
                        {' '}
                        Type your full name as signature
                      </label>
                      <Input
                        id="signer-name"
                        placeholder="e.g. Jane A. Doe"
                        value={name}
                        onChange={(e) => setName(e.target.value)}
                        onBlur={() => setNameTouched(true)}
                      />
                      {nameTouched && !name.trim() ? (
                        <p className="text-sm text-red-700">Signature (full name) required.</p>
                      ) : null}
                    </div>
                  ) : null}
                  <div className="space-y-1">
                    <p className="text-sm font-medium">Draw Signature (mouse or finger)</p>
                    <SignaturePad
                      label="Signature drawing area"
                      width={560}
                      height={160}
                      penColor="#111827"
                      penWidth={2.2}
                      responsive
                      onChange={setSignature}
                    />
                    {signature ? <p className="text-xs">Signature captured ({Math.round(signature.length / 1024)} KB)</p> : null}
                  </div>
                  <p className="text-sm text-muted-foreground">Accept the terms and enter your signature to enable signing.</p>
                  <div className="flex flex-wrap gap-2">
                    <Button onClick={sign} disabled={busy || !accepted || !name.trim() || !signature}>
                      {busy ? 'Acknowledging...' : 'Acknowledge Contract'}
                    </Button>
                    <Button variant="outline" onClick={() => setDeclining((open) => !open)} disabled={busy}>
                      Decline
                    </Button>
                  </div>
                  {declining ? (
                    <div className="space-y-2 rounded border border-border p-3">
                      <label htmlFor="decline-reason" className="text-sm font-medium">
                        Why do you decline? (optional, the sender reads it)
                      </label>
                      <textarea
                        id="decline-reason"
                        className="w-full rounded-md border border-border bg-background p-2 text-sm"
                        maxLength={1000}
                        value={declineReason}
                        onChange={(e) => setDeclineReason(e.target.value)}
                      />
                      <Button variant="destructive" onClick={decline} disabled={busy}>
                        Decline Contract
                      </Button>
                    </div>
                  ) : null}
                </section>
              )}
            </>
          ) : null}
        </CardContent>
      </Card>
      <footer className="text-center text-xs text-muted-foreground">Powered by Oruvo HR • Secure e-signature link</footer>
    </main>
  );
}
