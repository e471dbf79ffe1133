import { useState } from 'react';
import { Eye, EyeOff } from 'lucide-react';
import { Button, Field, Input } from '@/core/ui';
import type { CredentialField, GatewayDraft } from './gatewayForms';

export function Toggle({
  id,
  label,
  checked,
  onChange,
}: {
  id: string;
  label: string;
  checked: boolean;
  onChange: (value: boolean) => void;
}) {
  return (
    <label htmlFor={id} className="flex items-center gap-2 text-sm">
      <input
        id={id}
        type="checkbox"
        role="switch"
        checked={checked}
        onChange={(e) => onChange(e.target.checked)}
        className="h-4 w-4"
      />
      {label}
    </label>
  );
}

function SecretInput({
  id,
  value,
  placeholder,
  label,
  onChange,
}: {
  id: string;
  value: string;
  placeholder?: string;
  label: string;
  onChange: (v: string) => void;
}) {
  const [shown, setShown] = useState(false);
  return (
    <div className="flex gap-2">
      <Input
        id={id}
        type={shown ? 'text' : 'password'}
        autoComplete="off"
        placeholder={placeholder}
        value={value}
        onChange={(e) => onChange(e.target.value)}
      />
      <Button
        variant="outline"
        size="icon"
        aria-label={`${shown ? 'Hide' : 'Show'} ${label}`}
        onClick={() => setShown((s) => !s)}
      >
        {shown ? <EyeOff className="h-4 w-4" aria-hidden="true" /> : <Eye className="h-4 w-4" aria-hidden="true" />}
      </Button>
    </div>
  );
}

/** A kind's credential fields; secrets are masked with a show/hide toggle. */
export function CredentialFields({
  prefix,
  fields,
  draft,
  placeholder,
  onChange,
}: {
  prefix: string;
  fields: CredentialField[];
  draft: GatewayDraft;
  /** Overrides each field's own placeholder ("Leave empty to keep current"). */
  placeholder?: string;
  onChange: (draft: GatewayDraft) => void;
}) {
  return (
    <>
      {fields.map((field) => {
        const id = `${prefix}-${field.name}`;
        const set = (value: string) => onChange({ ...draft, [field.name]: value });
        return (
          <Field key={field.name} label={field.label} htmlFor={id}>
            {field.secret ? (
              <SecretInput
                id={id}
                label={field.label}
                value={draft[field.name]}
                placeholder={placeholder ?? field.placeholder}
                onChange={set}
              />
            ) : (
              <Input
                id={id}
                placeholder={placeholder ?? field.placeholder}
                value={draft[field.name]}
                onChange={(e) => set(e.target.value)}
              />
            )}
          </Field>
        );
      })}
    </>
  );
}
