// The four steps of business data shared by the create and edit dialogs.
import { useEffect, useId, useRef, useState, type ReactNode } from 'react';
import { Button, Field, Input, Textarea } from '@/core/ui';
import { Select } from '@/core/ui/Select';
import {
  COMPANY_TYPES,
  CURRENCIES,
  INDUSTRIES,
  LOGO_TYPES,
  PROVINCES,
  TIMEZONES,
  describeLogoFile,
  logoFileProblem,
  type PortfolioField,
  type PortfolioForm,
} from './portfolioForm';

export const STEP_HEADINGS: Record<number, [string, string]> = {
  1: ['Business Information', 'Tell us about your business'],
  2: ['Contact Information', 'How can clients reach you?'],
  3: ['Address Information', 'Where is your business located?'],
  4: ['Preferences & Settings', 'Customize your portfolio'],
};

interface StepProps {
  step: number;
  form: PortfolioForm;
  /** Sets one field; the create dialog routes `name` through its trading-name rule. */
  onChange: (field: PortfolioField, value: string) => void;
  requireRegistrationDate: boolean;
  /** Step 4's logo block (differs between create and edit). */
  logo: ReactNode;
}

export function PortfolioFormStep({ step, form, onChange, requireRegistrationDate, logo }: StepProps) {
  const id = useId();
  const text = (field: PortfolioField, label: string, props: Record<string, unknown> = {}) => (
    <Field label={label} htmlFor={`${id}-${field}`}>
      <Input id={`${id}-${field}`} value={form[field]} onChange={(event) => onChange(field, event.target.value)} {...props} />
    </Field>
  );
  const choice = (
    field: PortfolioField,
    label: string,
    options: Array<{ value: string; label: string }>,
    placeholder?: string,
  ) => (
    <Field label={label} htmlFor={`${id}-${field}`}>
      <Select id={`${id}-${field}`} value={form[field]} onChange={(event) => onChange(field, event.target.value)}>
        {placeholder ? <option value="">{placeholder}</option> : null}
        {options.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
      </Select>
    </Field>
  );
  const same = (values: string[]) => values.map((value) => ({ value, label: value }));
  const colour = (field: PortfolioField, label: string) => (
    <Field label={label} htmlFor={`${id}-${field}`}>
      <div className="flex items-center gap-2">
        <input
          type="color"
          aria-label={`${label} picker`}
          className="h-10 w-12 cursor-pointer rounded border border-border bg-background"
          value={/^#[0-9a-f]{6}$/i.test(form[field]) ? form[field] : '#000000'}
          onChange={(event) => onChange(field, event.target.value)}
        />
        <Input id={`${id}-${field}`} value={form[field]} onChange={(event) => onChange(field, event.target.value)} />
      </div>
    </Field>
  );

  const [heading, subtitle] = STEP_HEADINGS[step];
  return (
    <div className="space-y-4">
      <div>
        <h3 className="text-base font-semibold">{heading}</h3>
        <p className="text-sm text-muted-foreground">{subtitle}</p>
      </div>
      {step === 1 ? (
        <div className="grid gap-4 sm:grid-cols-2">
          {text('name', 'Portfolio Name', { placeholder: 'My Business Portfolio', required: true })}
          {text('trading_name', 'Trading Name', { placeholder: 'ABC Trading Co', required: true })}
          <Field label="Payment Instructions (Banking Details)" htmlFor={`${id}-description`} className="sm:col-span-2">
            <Textarea
              id={`${id}-description`}
              rows={3}
              placeholder="Add bank details or payment instructions clients should use (optional)"
              value={form.description}
              onChange={(event) => onChange('description', event.target.value)}
            />
          </Field>
          {choice('company_type', 'Company Type', COMPANY_TYPES)}
          {choice('industry', 'Industry', same(INDUSTRIES), 'Select industry')}
          {text('registration_number', 'Registration Number', { placeholder: '2023/123456/07' })}
          {text('tax_number', 'Tax Number', { placeholder: '9876543210' })}
          {text('registration_date', 'Registration Date', { type: 'date', required: requireRegistrationDate })}
        </div>
      ) : null}
      {step === 2 ? (
        <div className="grid gap-4 sm:grid-cols-2">
          {text('phone_number', 'Phone Number', { placeholder: '+27123456789', type: 'tel', required: true })}
          {text('email', 'Email Address', { type: 'email', required: true })}
          {text('website_url', 'Website URL', { type: 'url' })}
        </div>
      ) : null}
      {step === 3 ? (
        <div className="grid gap-4 sm:grid-cols-2">
          <div className="sm:col-span-2">
            {text('address_street', 'Street Address', { placeholder: '123 Business Street', required: true })}
          </div>
          {text('address_city', 'City', { placeholder: 'Cape Town', required: true })}
          {choice('address_province', 'Province', same(PROVINCES), 'Select province')}
          {text('address_postal_code', 'Postal Code', { placeholder: '8001', required: true })}
          {text('address_country', 'Country', { readOnly: true })}
        </div>
      ) : null}
      {step === 4 ? (
        <div className="space-y-4">
          <div className="grid gap-4 sm:grid-cols-2">
            {choice('currency', 'Currency', CURRENCIES)}
            {choice('timezone', 'Timezone', same(TIMEZONES))}
          </div>
          <div>
            <p className="mb-2 text-sm font-medium">Brand Colors</p>
            <div className="grid gap-4 sm:grid-cols-3">
              {colour('color_primary', 'Primary Color')}
              {colour('color_secondary', 'Secondary Color')}
              {colour('color_tertiary', 'Accent Color')}
            </div>
          </div>
          {logo}
        </div>
      ) : null}
    </div>
  );
}

/**
 * The logo chooser of step 4: refuses files over 5 MiB, shows the chosen file with a local
 * preview and releases the preview's object address when it is replaced or dropped.
 */
export function LogoChooser({
  file,
  onFile,
  onError,
  children,
}: {
  file: File | null;
  onFile: (file: File | null) => void;
  onError: (message: string | null) => void;
  children?: ReactNode;
}) {
  const inputId = useId();
  const inputRef = useRef<HTMLInputElement>(null);
  const [preview, setPreview] = useState<string | null>(null);

  useEffect(() => {
    if (!file) {
      setPreview(null);
      return undefined;
    }
    const url = URL.createObjectURL(file);
    setPreview(url);
    return () => URL.revokeObjectURL(url);
  }, [file]);

  return (
    <div className="space-y-2">
      <label htmlFor={inputId} className="text-sm font-medium">
        Logo (PNG/JPG/WebP, max 5MB)
      </label>
      {children}
      <Input
        id={inputId}
        ref={inputRef}
        type="file"
        accept={LOGO_TYPES.join(',')}
        className="h-auto py-2"
        onChange={(event) => {
          const chosen = event.target.files?.[0] ?? null;
          if (!chosen) return;
          const problem = logoFileProblem(chosen);
          if (problem) {
            onError(problem);
            onFile(null);
            event.target.value = '';
            return;
          }
          onError(null);
          onFile(chosen);
        }}
      />
      {file ? (
        <div className="flex items-center gap-3 rounded-md border border-border p-2">
          {preview ? <img src={preview} alt="Logo preview" className="h-12 w-12 rounded object-contain" /> : null}
          <span className="flex-1 text-sm">{describeLogoFile(file)}</span>
          <Button
            variant="ghost"
            size="sm"
            onClick={() => {
              onFile(null);
              if (inputRef.current) inputRef.current.value = '';
            }}
          >
            Remove
          </Button>
        </div>
      ) : null}
    </div>
  );
}

interface StepFooterProps {
  step: number;
  busy: boolean;
  /** Whether the current step's required fields are filled. */
  valid: boolean;
  nextLabel: string;
  submitLabel: string;
  busyLabel: string;
  onStep: (step: number) => void;
  onError: (message: string | null) => void;
  onCancel: () => void;
  onSubmit: () => void;
}

/** Back, Cancel and Next (or the final submit) of the four-step portfolio dialogs. */
export function StepFooter({
  step,
  busy,
  valid,
  nextLabel,
  submitLabel,
  busyLabel,
  onStep,
  onError,
  onCancel,
  onSubmit,
}: StepFooterProps) {
  const next = () => {
    if (!valid) {
      onError('Please fill in all required fields before continuing.');
      return;
    }
    onError(null);
    onStep(step + 1);
  };
  return (
    <div className="flex justify-between gap-2">
      <div>
        {step > 1 ? (
          <Button
            variant="outline"
            onClick={() => {
              onError(null);
              onStep(step - 1);
            }}
            disabled={busy}
          >
            Back
          </Button>
        ) : null}
      </div>
      <div className="flex gap-2">
        <Button variant="outline" onClick={onCancel} disabled={busy}>
          Cancel
        </Button>
        {step < 4 ? (
          <Button onClick={next} aria-disabled={!valid} className={valid ? undefined : 'opacity-50'}>
            {nextLabel}
          </Button>
        ) : (
          <Button onClick={onSubmit} disabled={busy}>
            {busy ? busyLabel : submitLabel}
          </Button>
        )}
      </div>
    </div>
  );
}
