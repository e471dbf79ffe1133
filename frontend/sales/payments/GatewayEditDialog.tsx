import { useState } from 'react';
import { requireSuccess } from '@/core/api';
import { errorMessage } from '@/core/api/http';
import { toast } from '@/core/lib/toast';
import { useMutation } from '@/core/lib/useMutation';
import { Button, Field, Input } from '@/core/ui';
import { Dialog } from '@/core/ui/Dialog';
import { gatewaysApi } from './api';
import { CredentialFields, Toggle } from './GatewayFields';
import { emptyDraft, kindInfo, updateGatewayBody } from './gatewayForms';
import { flag, type Gateway } from './paymentRules';

/** Edits a stored gateway; key and passphrase start empty and are sent only when typed. */
export default function GatewayEditDialog({
  portfolioId,
  gateway,
  onClose,
  onSaved,
}: {
  portfolioId: string | number;
  gateway: Gateway;
  onClose: () => void;
  onSaved: () => void;
}) {
  const kind = String(gateway.gateway_type ?? '');
  const [name, setName] = useState(String(gateway.gateway_name ?? ''));
  const [draft, setDraft] = useState({
    ...emptyDraft(),
    merchant_id: String(gateway.merchant_id ?? ''),
    is_active: flag(gateway.is_active),
    test_mode: flag(gateway.test_mode),
    is_default: flag(gateway.is_default),
  });
  const saving = useMutation(
    async () =>
      requireSuccess(
        await gatewaysApi.update(portfolioId, gateway.id, updateGatewayBody(kind, name, draft)),
        'Failed to update gateway',
      ),
    [portfolioId, gateway.id],
  );
  const save = async () => {
    const result = await saving.run();
    if (!result.ok) {
      toast({
        title: 'Failed to update gateway',
        description: errorMessage(result.error, 'Please try again.'),
        variant: 'destructive',
      });
      return;
    }
    toast({ title: 'Gateway updated successfully' });
    onSaved();
  };
  const fields = (kindInfo(kind)?.fields ?? []).map((field) => ({ ...field, label: field.label.replace(/ \(.*\)$/, '') }));

  return (
    <Dialog
      open
      onOpenChange={(next) => (!next ? onClose() : undefined)}
      title="Edit Payment Gateway"
      description={`Update your ${kind.toUpperCase()} gateway configuration`}
    >
      <div className="space-y-4">
        <Field label="Gateway Name" htmlFor="edit-gateway-name">
          <Input id="edit-gateway-name" placeholder="My Gateway" value={name} onChange={(e) => setName(e.target.value)} />
        </Field>
        <CredentialFields
          prefix="edit"
          fields={fields}
          draft={draft}
          placeholder="Leave empty to keep current"
          onChange={setDraft}
        />
        <Toggle
          id="edit-gateway-test"
          label="Test Mode"
          checked={draft.test_mode}
          onChange={(v) => setDraft({ ...draft, test_mode: v })}
        />
        <Toggle
          id="edit-gateway-active"
          label="Active"
          checked={draft.is_active}
          onChange={(v) => setDraft({ ...draft, is_active: v })}
        />
        <Toggle
          id="edit-gateway-default"
          label="Set as Default"
          checked={draft.is_default}
          onChange={(v) => setDraft({ ...draft, is_default: v })}
        />
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={saving.pending} onClick={() => void save()}>
            {saving.pending ? 'Updating...' : 'Update Gateway'}
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
