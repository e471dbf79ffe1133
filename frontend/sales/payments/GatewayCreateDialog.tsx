import { useState } from 'react';
import { requireSuccess } from '@/core/api';
import { errorMessage } from '@/core/api/http';
import { toast } from '@/core/lib/toast';
import { useMutation } from '@/core/lib/useMutation';
import { isObject } from '@/core/lib/reply';
import { Button } from '@/core/ui';
import { Dialog } from '@/core/ui/Dialog';
import { gatewaysApi } from './api';
import { CredentialFields, Toggle } from './GatewayFields';
import { createGatewayBody, emptyDraft, GATEWAY_KINDS, kindInfo, type GatewayDraft, type GatewayKind } from './gatewayForms';

const freshDrafts = (): Record<GatewayKind, GatewayDraft> => ({
  payfast: emptyDraft(),
  yoco: emptyDraft(),
  ikhokha: emptyDraft(),
});

/** Two steps: choose the kind, then its settings. Each kind keeps its own draft until closed. */
export default function GatewayCreateDialog({
  open,
  portfolioId,
  portfolioName,
  onClose,
  onCreated,
}: {
  open: boolean;
  portfolioId: string | number;
  portfolioName: unknown;
  onClose: () => void;
  onCreated: () => void;
}) {
  const [kind, setKind] = useState<GatewayKind | null>(null);
  const [step, setStep] = useState(1);
  const [drafts, setDrafts] = useState(freshDrafts);
  const close = () => {
    setStep(1);
    setKind(null);
    onClose();
  };
  const creation = useMutation(
    async (chosen: GatewayKind) =>
      requireSuccess(
        await gatewaysApi.create(portfolioId, createGatewayBody(portfolioName, chosen, drafts[chosen])),
        'Create failed',
      ),
    [portfolioId],
  );
  const create = async () => {
    if (!kind) {
      toast({ title: 'Choose a gateway first', variant: 'destructive' });
      return;
    }
    const result = await creation.run(kind);
    if (!result.ok) {
      toast({ title: 'Create failed', description: errorMessage(result.error, 'Please try again.'), variant: 'destructive' });
      return;
    }
    const data = isObject(result.value.data) ? result.value.data : {};
    const message =
      typeof data.message === 'string' ? data.message : typeof result.value.message === 'string' ? result.value.message : '';
    toast({ title: 'Gateway created', description: message || 'Created successfully' });
    setDrafts(freshDrafts());
    onCreated();
    close();
  };
  const info = kind ? kindInfo(kind) : undefined;
  const draft = kind ? drafts[kind] : emptyDraft();
  const setDraft = (next: GatewayDraft) => kind && setDrafts((all) => ({ ...all, [kind]: next }));

  return (
    <Dialog
      open={open}
      onOpenChange={(next) => (!next ? close() : undefined)}
      title="Add New Payment Gateway"
      description="Configure a new payment gateway integration for your portfolio"
    >
      {step === 1 || !info ? (
        <div className="space-y-4">
          <p className="text-sm text-muted-foreground">Step 1 of 2</p>
          <div className="grid gap-2" role="radiogroup" aria-label="Gateway kind">
            {GATEWAY_KINDS.map((entry) => (
              <button
                key={entry.kind}
                type="button"
                role="radio"
                aria-checked={kind === entry.kind}
                className={`rounded-md border p-3 text-left ${kind === entry.kind ? 'border-primary bg-primary/5' : 'border-border'}`}
                onClick={() => setKind(entry.kind)}
              >
                <span className="block font-medium">{entry.label}</span>
                <span className="block text-sm text-muted-foreground">{entry.hint}</span>
              </button>
            ))}
          </div>
          <div className="flex justify-end gap-2">
            <Button variant="outline" onClick={close}>
              Cancel
            </Button>
            <Button disabled={!kind} onClick={() => setStep(2)}>
              Next
            </Button>
          </div>
        </div>
      ) : (
        <div className="space-y-4">
          <div>
            <p className="font-medium">{info.label} Configuration</p>
            <p className="text-sm text-muted-foreground">South African payment gateway</p>
          </div>
          <Toggle
            id="gateway-enabled"
            label="Enabled"
            checked={draft.is_active}
            onChange={(v) => setDraft({ ...draft, is_active: v })}
          />
          <CredentialFields prefix="create" fields={info.fields} draft={draft} onChange={setDraft} />
          <Toggle
            id="gateway-test"
            label="Test Mode (Sandbox)"
            checked={draft.test_mode}
            onChange={(v) => setDraft({ ...draft, test_mode: v })}
          />
          <Toggle
            id="gateway-default"
            label="Set as Default Gateway"
            checked={draft.is_default}
            onChange={(v) => setDraft({ ...draft, is_default: v })}
          />
          <div className="flex justify-end gap-2">
            <Button variant="outline" onClick={() => setStep(1)}>
              Back
            </Button>
            <Button disabled={creation.pending} onClick={() => void create()}>
              {creation.pending ? 'Creating...' : `Create ${info.label} Gateway`}
            </Button>
          </div>
        </div>
      )}
    </Dialog>
  );
}
