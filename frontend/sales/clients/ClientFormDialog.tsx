// The four-step client dialog behind ClientCreateDialog and ClientEditDialog.
import { useEffect, useId, useState } from 'react';
import { fieldErrors } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { invalidate } from '@/core/lib/useEntity';
import { useMutation } from '@/core/lib/useMutation';
import { Button, Dialog, Field, Input, Textarea } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import {
  EMPTY_CLIENT_FORM,
  PAYMENT_TERMS_OPTIONS,
  clientFormFrom,
  isClientStepComplete,
  vatNumberProblem,
  type Client,
  type ClientForm,
} from './clientRules';
import { StepProgress } from '@/core/ui/StepProgress';
import { clientsApi } from './api';

const STEPS: Record<number, [string, string]> = {
  1: ['Personal Information', 'Basic contact details'],
  2: ['Company Information', 'Business details and organization'],
  3: ['Address Information', 'Physical location and mailing address'],
  4: ['Business Terms & Notes', 'Payment terms and additional information'],
};
const STEP_NAMES = ['Personal', 'Company', 'Address', 'Terms'];
const STEP_FIELDS: Array<Array<keyof ClientForm>> = [
  ['first_name', 'last_name', 'email', 'phone'],
  ['company', 'tax_number', 'vat_vendor'],
  ['address', 'city', 'state', 'zip_code', 'country'],
  ['payment_terms', 'notes'],
];

function firstStepWith(fields: string[]): number | undefined {
  const index = STEP_FIELDS.findIndex((names) => names.some((name) => fields.includes(name)));
  return index < 0 ? undefined : index + 1;
}

export type ClientFormDialogProps =
  | { mode: 'create'; open: boolean; onClose: () => void; onAdd: (client: Client) => void }
  | { mode: 'edit'; client: Client; open: boolean; onClose: () => void; onUpdate: (client: Client) => void };

export function ClientFormDialog(props: ClientFormDialogProps) {
  const { mode, open, onClose } = props;
  const editedClient = mode === 'edit' ? props.client : null;
  const { currentPortfolio } = useAuth();
  const id = useId();
  const [step, setStep] = useState(1);
  const [form, setForm] = useState<ClientForm>(EMPTY_CLIENT_FORM);
  const [error, setError] = useState<string | null>(null);
  const [fields, setFields] = useState<Record<string, string>>({});
  const failure = mode === 'create' ? 'Failed to create client. Please try again.' : 'Failed to update client. Please try again.';
  const saving = useMutation(
    (portfolioId: string | number) =>
      editedClient
        ? clientsApi.update(portfolioId, editedClient.id, { ...form, version: editedClient.version })
        : clientsApi.create(portfolioId, form),
    [currentPortfolio?.id],
    { errorMessage: failure },
  );
  const busy = saving.pending;

  // Every opening starts afresh: the edited client as it is, or an empty first step.
  useEffect(() => {
    if (!open) return;
    setForm(editedClient ? clientFormFrom(editedClient) : EMPTY_CLIENT_FORM);
    setStep(1);
    setError(null);
    setFields({});
  }, [open, editedClient]);

  const complete = isClientStepComplete(form, step);
  const set = <K extends keyof ClientForm>(field: K, value: ClientForm[K]) => {
    setError(null);
    setFields((previous) => ({ ...previous, [field]: '' }));
    setForm((previous) => ({ ...previous, [field]: value }));
  };

  const submit = async () => {
    if (!complete) {
      setError('Please fill in all required fields.');
      return;
    }
    if (!currentPortfolio) {
      setError('No portfolio selected. Please select a portfolio first.');
      return;
    }
    setError(null);
    const result = await saving.run(currentPortfolio.id);
    if (!result.ok) {
      const byField = fieldErrors(result.error);
      setFields(byField);
      // Back to the first step that holds a refused field, where its message shows.
      const refusedStep = firstStepWith(Object.keys(byField));
      if (refusedStep) setStep(refusedStep);
      return;
    }
    invalidate(['clients', currentPortfolio.id]);
    if (props.mode === 'create') props.onAdd(result.value);
    else props.onUpdate(result.value);
    onClose();
  };

  const text = (
    field: Exclude<keyof ClientForm, 'payment_terms' | 'is_active' | 'vat_vendor'>,
    label: string,
    extra: Record<string, unknown> = {},
  ) => (
    <Field label={label} htmlFor={`${id}-${field}`} error={fields[field]}>
      <Input id={`${id}-${field}`} value={form[field]} onChange={(event) => set(field, event.target.value)} {...extra} />
    </Field>
  );

  const [heading, subtitle] = STEPS[step];
  return (
    <Dialog
      open={open}
      onOpenChange={(next) => (!next && !busy ? onClose() : undefined)}
      title={mode === 'create' ? 'Add New Client' : 'Edit Client'}
      className="max-w-2xl"
    >
      <div className="space-y-5">
        {mode === 'create' ? (
          <StepProgress labels={STEP_NAMES} step={step} />
        ) : (
          <p className="text-sm text-muted-foreground">Step {step} of 4</p>
        )}
        <div>
          <h3 className="text-base font-semibold">{heading}</h3>
          {mode === 'create' ? <p className="text-sm text-muted-foreground">{subtitle}</p> : null}
        </div>
        {step === 1 ? (
          <div className="grid gap-4 sm:grid-cols-2">
            {text('first_name', 'First Name', { required: true })}
            {text('last_name', 'Last Name', { required: true })}
            {text('email', 'Email Address', { type: 'email', required: true })}
            {text('phone', 'Phone Number', { type: 'tel' })}
          </div>
        ) : null}
        {step === 2 ? (
          <div className="space-y-4">
            {text('company', 'Company Name', { required: true })}
            <Field
              label="VAT Number"
              htmlFor={`${id}-tax_number`}
              error={fields.tax_number || (form.tax_number.trim() || form.vat_vendor ? (vatNumberProblem(form) ?? '') : '')}
            >
              <Input
                id={`${id}-tax_number`}
                inputMode="numeric"
                placeholder="4123456789"
                value={form.tax_number}
                onChange={(event) => set('tax_number', event.target.value)}
              />
            </Field>
            <label className="flex items-center gap-2 text-sm font-medium" htmlFor={`${id}-vat-vendor`}>
              <input
                id={`${id}-vat-vendor`}
                type="checkbox"
                checked={form.vat_vendor}
                onChange={(event) => set('vat_vendor', event.target.checked)}
              />
              VAT vendor
            </label>
            <p className="text-xs text-muted-foreground">A VAT vendor's tax invoices over R5 000 show its VAT number.</p>
          </div>
        ) : null}
        {step === 3 ? (
          <div className="grid gap-4 sm:grid-cols-2">
            <div className="sm:col-span-2">{text('address', 'Street Address', { required: true })}</div>
            {text('city', 'City', { required: true })}
            {text('state', 'Province', { required: true })}
            {text('zip_code', 'Postal Code', { required: true })}
            {text('country', 'Country')}
          </div>
        ) : null}
        {step === 4 ? (
          <div className="space-y-4">
            <Field label="Payment Terms" htmlFor={`${id}-terms`}>
              <Select
                id={`${id}-terms`}
                value={form.payment_terms}
                onChange={(event) => set('payment_terms', Number(event.target.value))}
              >
                {PAYMENT_TERMS_OPTIONS.map((option) => (
                  <option key={option.value} value={option.value}>
                    {option.label}
                  </option>
                ))}
              </Select>
            </Field>
            <label className="flex items-center gap-2 text-sm font-medium" htmlFor={`${id}-active`}>
              <input
                id={`${id}-active`}
                type="checkbox"
                role="switch"
                aria-checked={form.is_active}
                checked={form.is_active}
                onChange={(event) => set('is_active', event.target.checked)}
              />
              Active
            </label>
            <p className="text-xs text-muted-foreground">
              An inactive client is archived: kept with its invoices, quotes and credit, and listed under Inactive.
            </p>
            <Field label="Notes" htmlFor={`${id}-notes`}>
              <Textarea
                id={`${id}-notes`}
                rows={4}
                placeholder="VIP client, special requirements, etc."
                value={form.notes}
                onChange={(event) => set('notes', event.target.value)}
              />
            </Field>
          </div>
        ) : null}
        <ErrorBanner message={error ?? saving.error} />
        <div className="flex justify-between gap-2">
          <div>
            {step > 1 ? (
              <Button
                variant="outline"
                disabled={busy}
                onClick={() => {
                  setError(null);
                  setStep((current) => current - 1);
                }}
              >
                Back
              </Button>
            ) : null}
          </div>
          <div className="flex gap-2">
            <Button variant="outline" onClick={onClose} disabled={busy}>
              Cancel
            </Button>
            {step < 4 ? (
              <Button
                aria-disabled={!complete}
                className={complete ? undefined : 'opacity-50'}
                onClick={() => {
                  if (!complete) {
                    setError('Please fill in all required fields before continuing.');
                    return;
                  }
                  setError(null);
                  setStep((current) => current + 1);
                }}
              >
                {mode === 'create' ? 'Next Step' : 'Next'}
              </Button>
            ) : (
              <Button onClick={submit} disabled={busy}>
                {mode === 'create' ? (busy ? 'Creating Client...' : 'Create Client') : busy ? 'Updating...' : 'Update Client'}
              </Button>
            )}
          </div>
        </div>
      </div>
    </Dialog>
  );
}
