import { useEffect, useState } from 'react';
import { errorMessage } from '@/core/api';
import { API_BASE_URL } from '@/core/config';
import { useAuth } from '@/core/auth/AuthState';
import { toast } from '@/core/lib/toast';
import { Button, Dialog, Field, Input, Textarea } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { contractsApi, signaturesApi, type Contract, type EmployerSignature } from '../api';
import RichTextEditor from '../shared/RichTextEditor';
import { employerSignatureImageUrl } from '../shared/links';

/** A signed contract is kept: voiding asks why, and it stays listed with its signing record. */
export function VoidContractDialog({
  contract,
  onClose,
  onVoided,
}: {
  contract: Contract | null;
  onClose: () => void;
  onVoided: (updated: Contract) => void;
}) {
  const { currentPortfolio } = useAuth();
  const [reason, setReason] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    setReason('');
    setError(null);
  }, [contract]);
  if (!contract) return null;
  const submit = async () => {
    if (!reason.trim()) return setError('Say why the contract is voided.');
    if (currentPortfolio?.id === undefined) return;
    setBusy(true);
    try {
      onVoided(await contractsApi.voidContract(currentPortfolio.id, contract.id, reason.trim()));
      toast({ title: 'Contract voided' });
      onClose();
    } catch (failure) {
      setError(errorMessage(failure, 'Void failed'));
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog
      open
      onOpenChange={(next) => (!next ? onClose() : undefined)}
      title="Void this contract?"
      description="It stays listed with its signed copy and signing record; its link stops working."
    >
      <div className="space-y-3">
        {error ? <ErrorBanner message={error} /> : null}
        <Field label="Reason *" htmlFor="void-reason">
          <Textarea id="void-reason" value={reason} onChange={(e) => setReason(e.target.value)} maxLength={1000} />
        </Field>
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button variant="destructive" onClick={submit} disabled={busy}>
            {busy ? 'Voiding...' : 'Void Contract'}
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

/** The employer's counter-signature after the person's, with one of the business's employer signatures. */
export function CountersignDialog({
  contract,
  onClose,
  onSigned,
}: {
  contract: Contract | null;
  onClose: () => void;
  onSigned: (updated: Contract) => void;
}) {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [signatures, setSignatures] = useState<EmployerSignature[]>([]);
  const [chosen, setChosen] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    if (!contract || portfolioId === undefined) return;
    let live = true;
    setError(null);
    signaturesApi
      .list(portfolioId)
      .then((list) => {
        if (!live) return;
        const drawn = list.filter((s) => s.signature_path);
        setSignatures(drawn);
        const preferred = drawn.find((s) => s.is_default) ?? drawn[0];
        setChosen(preferred ? String(preferred.id) : '');
      })
      .catch((failure: unknown) => live && setError(errorMessage(failure, 'Failed to load employer signatures')));
    return () => {
      live = false;
    };
  }, [contract, portfolioId]);
  if (!contract) return null;
  const submit = async () => {
    if (!chosen) return setError('Choose the employer signature to sign with.');
    if (portfolioId === undefined) return;
    setBusy(true);
    try {
      onSigned(await contractsApi.countersign(portfolioId, contract.id, chosen));
      toast({ title: 'Contract counter-signed', description: 'The signed copy was mailed to both parties.' });
      onClose();
    } catch (failure) {
      setError(errorMessage(failure, 'Counter-signing failed'));
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog
      open
      onOpenChange={(next) => (!next ? onClose() : undefined)}
      title="Counter-sign Contract"
      description={`${contract.title ?? 'Contract'}: the employee has signed; your signature completes it.`}
    >
      <div className="space-y-3">
        {error ? <ErrorBanner message={error} /> : null}
        {signatures.length === 0 ? (
          <p className="text-sm">No drawn employer signature yet: add one under Templates → Signatures.</p>
        ) : null}
        <div role="radiogroup" aria-label="Employer signatures" className="space-y-2">
          {signatures.map((s) => {
            const image = employerSignatureImageUrl(API_BASE_URL, s.signature_path);
            return (
              <label key={s.id} className="flex items-center gap-3 rounded border border-border p-2 text-sm">
                <input
                  type="radio"
                  name="countersign-signature"
                  value={String(s.id)}
                  checked={chosen === String(s.id)}
                  onChange={() => setChosen(String(s.id))}
                />
                {image ? (
                  <img src={image} alt={`Signature of ${s.name ?? ''}`} className="h-10 w-24 bg-white object-contain" />
                ) : null}
                <span>
                  <span className="block font-medium">{s.name}</span>
                  <span className="block text-muted-foreground">{s.position || '—'}</span>
                </span>
              </label>
            );
          })}
        </div>
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button onClick={submit} disabled={busy || !chosen}>
            {busy ? 'Signing...' : 'Counter-sign'}
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

/** Title, orientation and body of a contract not yet signed; saving a sent one withdraws its link. */
export function ContractEditDialog({
  contract,
  onClose,
  onSaved,
}: {
  contract: Contract | null;
  onClose: () => void;
  onSaved: (updated: Contract) => void;
}) {
  const { currentPortfolio } = useAuth();
  const [title, setTitle] = useState('');
  const [body, setBody] = useState('');
  const [orientation, setOrientation] = useState('portrait');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    setTitle(contract?.title ?? '');
    setBody(contract?.body_html ?? contract?.body ?? '');
    setOrientation(contract?.orientation === 'landscape' ? 'landscape' : 'portrait');
    setError(null);
  }, [contract]);
  if (!contract) return null;
  const save = async () => {
    if (!title.trim()) return setError('Title required');
    if (currentPortfolio?.id === undefined) return;
    setBusy(true);
    try {
      const saved = await contractsApi.update(currentPortfolio.id, contract.id, {
        title: title.trim(),
        body_html: body,
        orientation,
        version: contract.version,
      });
      onSaved(saved);
      toast({ title: 'Contract updated' });
      onClose();
    } catch (failure) {
      // The form keeps what was typed; a stale version says so in words.
      setError(errorMessage(failure, 'Update failed'));
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog
      open
      onOpenChange={(next) => (!next ? onClose() : undefined)}
      title="Edit Contract"
      description={
        contract.has_signing_link
          ? 'A signing link was sent: saving withdraws it, and sending again mails the new text.'
          : 'Change the contract before sending it.'
      }
      className="max-w-3xl"
    >
      <div className="space-y-3">
        {error ? <ErrorBanner message={error} /> : null}
        <Field label="Title *" htmlFor="contract-edit-title">
          <Input id="contract-edit-title" value={title} onChange={(e) => setTitle(e.target.value)} maxLength={255} />
        </Field>
        <Field label="Orientation" htmlFor="contract-edit-orientation">
          <select
            id="contract-edit-orientation"
            className="h-9 rounded-md border border-border bg-background px-2 text-sm"
            value={orientation}
            onChange={(e) => setOrientation(e.target.value)}
          >
            <option value="portrait">Portrait</option>
            <option value="landscape">Landscape</option>
          </select>
        </Field>
        <div>
          <p className="mb-1 text-sm font-medium">Body</p>
          <RichTextEditor value={body} onChange={setBody} label="Contract body" minHeight={240} />
        </div>
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button onClick={save} disabled={busy}>
            {busy ? 'Saving...' : 'Save Changes'}
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
