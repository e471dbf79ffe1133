import { useState } from 'react';
import { Trash2 } from 'lucide-react';
import { errorMessage } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { toast } from '@/core/lib/toast';
import { Button, Dialog, Field, Input } from '@/core/ui';
import { signaturesApi, type EmployerSignature } from '../api';
import SignaturePad from '../shared/SignaturePad';

/** Adding employer signatures (name, position, default mark, a drawn signature) and deleting them. */
export default function EmployerSignaturesDialog({
  open,
  onClose,
  signatures,
  onChanged,
  onDelete,
}: {
  open: boolean;
  onClose: () => void;
  signatures: EmployerSignature[];
  onChanged: () => void;
  onDelete: (signature: EmployerSignature) => void;
}) {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [name, setName] = useState('');
  const [position, setPosition] = useState('');
  const [isDefault, setIsDefault] = useState(true);
  const [drawing, setDrawing] = useState('');
  const [padKey, setPadKey] = useState(0);
  const [busy, setBusy] = useState(false);

  const add = async () => {
    if (!name.trim()) {
      toast({ title: 'Name required' });
      return;
    }
    if (portfolioId === undefined) return;
    const body: Record<string, unknown> = { name, position };
    if (isDefault) body.is_default = true;
    if (drawing) body.signature_data_url = drawing;
    setBusy(true);
    try {
      await signaturesApi.create(portfolioId, body);
      toast({ title: 'Employer signature created' });
      onClose();
      setName('');
      setPosition('');
      setIsDefault(false);
      setDrawing('');
      setPadKey((k) => k + 1);
      onChanged();
    } catch (error) {
      toast({ title: 'Failed to create signature', description: errorMessage(error, ''), variant: 'destructive' });
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog
      open={open}
      onOpenChange={(next) => (!next ? onClose() : undefined)}
      title="Employer Signatures"
      description="Manage company signatures for contracts"
      className="max-w-xl"
    >
      <div className="space-y-4">
        <Field label="Name *" htmlFor="signature-name">
          <Input id="signature-name" placeholder="Full Name" value={name} onChange={(e) => setName(e.target.value)} />
        </Field>
        <Field label="Position" htmlFor="signature-position">
          <Input
            id="signature-position"
            placeholder="Position/Title"
            value={position}
            onChange={(e) => setPosition(e.target.value)}
          />
        </Field>
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={isDefault} onChange={(e) => setIsDefault(e.target.checked)} />
          Set as default signature
        </label>
        <div className="space-y-1">
          <p className="text-sm font-medium">Draw Signature</p>
          <SignaturePad key={padKey} label="Employer signature drawing" onChange={setDrawing} />
        </div>
        {signatures.length > 0 ? (
          <div>
            <p className="text-sm font-medium">Existing Signatures</p>
            <ul className="mt-2 space-y-1">
              {signatures.map((s) => (
                <li key={s.id} className="flex items-center justify-between rounded border border-border px-2 py-1 text-sm">
                  <span>
                    {s.name} {s.position ? `— ${s.position}` : ''}{' '}
                    {s.is_default ? <span className="ml-1 rounded bg-muted px-1 text-xs">Default</span> : null}
                  </span>
                  <Button
                    variant="ghost"
                    size="icon"
                    aria-label={`Delete signature ${s.name ?? s.id}`}
                    onClick={() => onDelete(s)}
                  >
                    <Trash2 className="h-4 w-4" aria-hidden="true" />
                  </Button>
                </li>
              ))}
            </ul>
          </div>
        ) : null}
        <div className="flex justify-end">
          <Button onClick={add} disabled={busy}>
            {busy ? 'Saving...' : 'Add Signature'}
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
