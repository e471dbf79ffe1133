import { useEffect, useState } from 'react';
import { errorMessage } from '@/core/api';
import { API_BASE_URL } from '@/core/config';
import { useAuth } from '@/core/auth/AuthState';
import { toast } from '@/core/lib/toast';
import { Button, Dialog } from '@/core/ui';
import { contractsApi, signaturesApi, withIssuedLink, type Contract, type EmployerSignature } from '../api';
import LoopbackLinkWarning from '../shared/LoopbackLinkWarning';
import { employerSignatureImageUrl } from '../shared/links';

/** Choosing the employer signature, then sending the signing link; reports only what the service confirmed. */
export default function EmployerSignatureChoiceDialog({
  contract,
  onClose,
  onSent,
  onBusy,
}: {
  contract: Contract | null;
  onClose: () => void;
  onSent: (updated: Contract) => void;
  onBusy?: (busy: boolean) => void;
}) {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [signatures, setSignatures] = useState<EmployerSignature[]>([]);
  const [loading, setLoading] = useState(false);
  const [chosen, setChosen] = useState('');
  const [busy, setBusy] = useState(false);
  const [countersign, setCountersign] = useState(false);

  useEffect(() => {
    if (!contract || portfolioId === undefined) return;
    let live = true;
    setLoading(true);
    setChosen('');
    setCountersign(Boolean(contract.countersign_required));
    signaturesApi
      .list(portfolioId)
      .then((list) => {
        if (!live) return;
        setSignatures(list);
        const preferred = list.find((s) => s.is_default) ?? list[0];
        setChosen(preferred ? String(preferred.id) : '');
      })
      .catch((error: unknown) => {
        if (live)
          toast({ title: 'Failed to load employer signatures', description: errorMessage(error, ''), variant: 'destructive' });
      })
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [contract, portfolioId]);

  const send = async () => {
    if (!contract) return toast({ title: 'No contract selected' });
    if (!chosen) return toast({ title: 'Select an employer signature' });
    if (portfolioId === undefined) return;
    setBusy(true);
    onBusy?.(true);
    try {
      onSent(withIssuedLink(contract, await contractsApi.send(portfolioId, contract.id, chosen, countersign)));
      toast({ title: 'Signing link sent' });
    } catch (error) {
      toast({ title: 'Send failed', description: errorMessage(error, 'Send failed'), variant: 'destructive' });
    } finally {
      setBusy(false);
      onBusy?.(false);
      onClose();
    }
  };

  return (
    <Dialog
      open={contract !== null}
      onOpenChange={(next) => (!next ? onClose() : undefined)}
      title="Choose Employer Signature"
      description="Select which employer signature to apply before sending the signing link."
    >
      <div className="space-y-3">
        <LoopbackLinkWarning />
        {loading ? <p className="text-sm">Loading signatures…</p> : null}
        {!loading && signatures.length === 0 ? <p className="text-sm">No employer signatures found. Create one first.</p> : null}
        <div role="radiogroup" aria-label="Employer signatures" className="space-y-2">
          {signatures.map((s) => {
            const image = employerSignatureImageUrl(API_BASE_URL, s.signature_path);
            return (
              <label key={s.id} className="flex items-center gap-3 rounded border border-border p-2 text-sm">
                <input
                  type="radio"
                  name="employer-signature"
                  value={String(s.id)}
                  checked={chosen === String(s.id)}
                  onChange={() => setChosen(String(s.id))}
                />
                {image ? (
                  <img src={image} alt={`Signature of ${s.name ?? ''}`} className="h-10 w-24 bg-white object-contain" />
                ) : (
                  <span className="w-24 text-xs">No Image</span>
                )}
                <span>
                  <span className="block font-medium">
                    {s.name} {s.is_default ? '(Default)' : ''}
                  </span>
                  <span className="block text-muted-foreground">{s.position || '—'}</span>
                  <span className="block text-xs text-muted-foreground">Created: {s.created_at}</span>
                </span>
              </label>
            );
          })}
        </div>
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={countersign} onChange={(e) => setCountersign(e.target.checked)} />
          The employer counter-signs in the app after the employee has signed
        </label>
        <p className="text-sm">Contract: {contract?.title || `#${String(contract?.id ?? '')}`}</p>
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button onClick={send} disabled={busy}>
            {busy ? 'Saving...' : 'Send Link'}
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
