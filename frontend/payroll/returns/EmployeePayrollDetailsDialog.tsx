// What the returns and the bank need of an employee: the income tax number, the physical
// address, a bank account or "paid in cash", and the employment status the UIF declaration reports.
import { useEffect, useState } from 'react';
import { errorMessage, fieldErrors } from '@/core/api';
import { useResource } from '@/core/lib/useResource';
import { Field, FormDialog, Input } from '@/core/ui';
import { Select } from '@/core/ui/Select';
import { payrollReturnsApi } from './api';
import { ACCOUNT_TYPES, detailsBody, detailsForm, EMPLOYMENT_STATUSES, type AddressForm, type DetailsForm } from './returnRules';

export interface DetailsEmployee {
  id: number;
  key: string;
  name: string;
  taxNumber: string;
  version: number;
}

const ADDRESS_FIELDS: [keyof AddressForm, string][] = [
  ['unit', 'Unit / complex'],
  ['street_number', 'Street number'],
  ['street', 'Street'],
  ['suburb', 'Suburb'],
  ['city', 'City'],
  ['postal_code', 'Postal code'],
];

export function EmployeePayrollDetailsDialog({
  portfolioId,
  employee,
  saveTaxNumber,
  onClose,
  onSaved,
}: {
  portfolioId: number | string;
  employee: DetailsEmployee | null;
  /** Saves a changed income tax number on the employee record (its own version). */
  saveTaxNumber: (taxNumber: string) => Promise<unknown>;
  onClose: () => void;
  onSaved: () => void;
}) {
  const loaded = useResource(
    employee === null ? null : () => payrollReturnsApi.employeeDetails(portfolioId, employee.key),
    [portfolioId, employee?.key],
    { errorMessage: 'Failed to load payroll details' },
  );
  const [form, setForm] = useState<DetailsForm | null>(null);
  const [errors, setErrors] = useState<Record<string, string>>({});
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    if (loaded.data && employee) setForm(detailsForm(loaded.data, employee.taxNumber));
    setErrors({});
    setError(null);
  }, [loaded.data, employee]);

  const change = (patch: Partial<DetailsForm>) => {
    setForm((f) => (f ? { ...f, ...patch } : f));
    setError(null);
  };
  const text = (key: 'tax_number' | 'account_holder' | 'bank_name' | 'branch_code' | 'account_number', label: string) => (
    <Field label={label} htmlFor={`details-${key}`} error={errors[key]}>
      <Input
        id={`details-${key}`}
        value={form?.[key] ?? ''}
        aria-invalid={errors[key] ? true : undefined}
        onChange={(event) => change({ [key]: event.target.value })}
      />
    </Field>
  );

  const submit = async () => {
    if (!form || !employee) return;
    setBusy(true);
    setErrors({});
    setError(null);
    try {
      // The details first: their new version is kept, so a retry after a refused tax number saves cleanly.
      const saved = await payrollReturnsApi.saveEmployeeDetails(portfolioId, employee.key, detailsBody(form));
      setForm((f) => (f ? { ...f, version: saved.version } : f));
      const taxNumber = form.tax_number.replace(/\s/g, '');
      if (taxNumber !== employee.taxNumber) await saveTaxNumber(taxNumber);
      onSaved();
    } catch (failure) {
      setErrors(fieldErrors(failure));
      setError(errorMessage(failure, 'Failed to save payroll details'));
    } finally {
      setBusy(false);
    }
  };

  return (
    <FormDialog
      open={employee !== null}
      title={`Tax and bank details${employee ? ` - ${employee.name}` : ''}`}
      description="Read by the tax certificates, the UIF declaration and the bank payment file."
      busy={busy}
      error={error ?? loaded.error}
      submitLabel={busy ? 'Saving…' : 'Save details'}
      submitDisabled={form === null}
      onClose={onClose}
      onSubmit={submit}
    >
      {form ? (
        <>
          <div className="grid gap-3 sm:grid-cols-2">
            {text('tax_number', 'Income tax number')}
            <Field label="Employment status" htmlFor="details-employment_status">
              <Select
                id="details-employment_status"
                value={form.employment_status}
                onChange={(event) => change({ employment_status: event.target.value })}
              >
                {EMPLOYMENT_STATUSES.map(([code, label]) => (
                  <option key={code} value={code}>
                    {code} {label}
                  </option>
                ))}
              </Select>
            </Field>
          </div>
          <fieldset className="grid gap-3 sm:grid-cols-3">
            <legend className="mb-1 text-sm font-medium">Physical address</legend>
            {ADDRESS_FIELDS.map(([key, label]) => (
              <Field key={key} label={label} htmlFor={`details-address-${key}`} error={errors[`address.${key}`]}>
                <Input
                  id={`details-address-${key}`}
                  value={form.address[key]}
                  onChange={(event) => change({ address: { ...form.address, [key]: event.target.value } })}
                />
              </Field>
            ))}
          </fieldset>
          <Field label="Paid by" htmlFor="details-payment_method">
            <Select
              id="details-payment_method"
              value={form.payment_method}
              onChange={(event) => change({ payment_method: event.target.value === 'cash' ? 'cash' : 'eft' })}
            >
              <option value="eft">Bank transfer (EFT)</option>
              <option value="cash">Paid in cash</option>
            </Select>
          </Field>
          {form.payment_method === 'eft' ? (
            <div className="grid gap-3 sm:grid-cols-2">
              {text('account_holder', 'Account holder')}
              {text('bank_name', 'Bank')}
              {text('branch_code', 'Branch code')}
              {text('account_number', 'Account number')}
              <Field label="Account type" htmlFor="details-account_type" error={errors.account_type}>
                <Select
                  id="details-account_type"
                  value={form.account_type}
                  onChange={(event) => change({ account_type: event.target.value })}
                >
                  <option value="">Choose the account type</option>
                  {ACCOUNT_TYPES.map(([value, label]) => (
                    <option key={value} value={value}>
                      {label}
                    </option>
                  ))}
                </Select>
              </Field>
            </div>
          ) : null}
        </>
      ) : (
        <p>Loading…</p>
      )}
    </FormDialog>
  );
}
