// The business as an employer: registration references, SIC code, trading name, the payroll
// contact and the physical address the tax certificates and the UIF declaration carry.
import { useEffect, useState } from 'react';
import { fieldErrors } from '@/core/api';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardHeader, CardTitle, Field, Input } from '@/core/ui';
import { ErrorBanner, SuccessBanner } from '@/core/ui/Feedback';
import { payrollReturnsApi, type PayrollEmployer } from './api';
import { employerBody, employerForm, sdlFromPaye, type AddressForm, type EmployerForm } from './returnRules';

const ADDRESS_FIELDS: [keyof AddressForm, string][] = [
  ['unit', 'Unit / complex'],
  ['street_number', 'Street number'],
  ['street', 'Street'],
  ['suburb', 'Suburb'],
  ['city', 'City'],
  ['postal_code', 'Postal code'],
];

export default function PayrollSettingsView() {
  const { portfolioId, requireId } = usePortfolioScope();
  const loaded = useResource(portfolioId === undefined ? null : () => payrollReturnsApi.employer(portfolioId), [portfolioId], {
    errorMessage: 'Failed to load payroll settings',
  });
  const [form, setForm] = useState<EmployerForm | null>(null);
  const [errors, setErrors] = useState<Record<string, string>>({});
  const [saved, setSaved] = useState(false);
  const saving = useMutation((body: Record<string, unknown>) => payrollReturnsApi.saveEmployer(requireId(), body), [requireId], {
    errorMessage: 'Failed to save payroll settings',
  });
  useEffect(() => {
    if (loaded.data) setForm(employerForm(loaded.data));
  }, [loaded.data]);

  const set = (key: keyof Omit<EmployerForm, 'address' | 'version'>) => (event: { target: { value: string } }) => {
    setForm((f) => (f ? { ...f, [key]: event.target.value } : f));
    setSaved(false);
  };
  const setAddress = (key: keyof AddressForm) => (event: { target: { value: string } }) => {
    setForm((f) => (f ? { ...f, address: { ...f.address, [key]: event.target.value } } : f));
    setSaved(false);
  };

  const submit = async () => {
    if (!form) return;
    setErrors({});
    const result = await saving.run(employerBody(form));
    if (result.ok) {
      loaded.setData(() => result.value as PayrollEmployer);
      setSaved(true);
    } else {
      setErrors(fieldErrors(result.error));
    }
  };

  const field = (key: keyof Omit<EmployerForm, 'address' | 'version'>, label: string, hint?: string) => (
    <Field label={label} htmlFor={`employer-${key}`} error={errors[key]}>
      <Input
        id={`employer-${key}`}
        value={form?.[key] ?? ''}
        placeholder={hint}
        aria-invalid={errors[key] ? true : undefined}
        onChange={set(key)}
      />
    </Field>
  );

  return (
    <div className="mx-auto max-w-3xl space-y-6">
      <div>
        <h1 className="text-2xl font-semibold">Payroll settings</h1>
        <p className="text-sm text-muted-foreground">
          The employer details the tax certificates, the UIF declaration and the UI-19 carry
        </p>
      </div>
      <ErrorBanner message={loaded.error} onRetry={loaded.reload} />
      {form ? (
        <form
          noValidate
          className="space-y-6"
          onSubmit={(event) => {
            event.preventDefault();
            void submit();
          }}
        >
          <ErrorBanner message={saving.error} />
          {saved ? <SuccessBanner message="Payroll settings saved" /> : null}
          <Card>
            <CardHeader>
              <CardTitle>Registration</CardTitle>
            </CardHeader>
            <CardContent className="grid gap-4 sm:grid-cols-2">
              {field('trading_name', 'Trading name')}
              {field('sic_code', 'SIC code', '56101')}
              {field('paye_reference', 'PAYE reference', '7xxxxxxxxx')}
              {field('sdl_reference', 'SDL reference', sdlFromPaye(form.paye_reference) || 'Lxxxxxxxxx')}
              {field('uif_reference', 'UIF reference', 'Uxxxxxxxxx')}
            </CardContent>
          </Card>
          <Card>
            <CardHeader>
              <CardTitle>Payroll contact</CardTitle>
            </CardHeader>
            <CardContent className="grid gap-4 sm:grid-cols-3">
              {field('contact_name', 'Contact name')}
              {field('contact_phone', 'Contact phone')}
              {field('contact_email', 'Contact e-mail')}
            </CardContent>
          </Card>
          <Card>
            <CardHeader>
              <CardTitle>Physical address</CardTitle>
            </CardHeader>
            <CardContent className="grid gap-4 sm:grid-cols-3">
              {ADDRESS_FIELDS.map(([key, label]) => (
                <Field key={key} label={label} htmlFor={`employer-address-${key}`} error={errors[`address.${key}`]}>
                  <Input id={`employer-address-${key}`} value={form.address[key]} onChange={setAddress(key)} />
                </Field>
              ))}
            </CardContent>
          </Card>
          <div className="flex justify-end">
            <Button type="submit" disabled={saving.pending}>
              {saving.pending ? 'Saving…' : 'Save settings'}
            </Button>
          </div>
        </form>
      ) : loaded.loading ? (
        <p>Loading…</p>
      ) : null}
    </div>
  );
}
