import { useState } from 'react';
import { useNavigate } from 'react-router';
import { errorMessage } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { useMutation } from '@/core/lib/useMutation';
import { Button, Card, CardContent, Field, Input } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { employeesApi } from './api';
import { EmployeePaySection } from './EmployeePaySection';
import { createBody, createError, EMPTY_CREATE_FORM, type CreateForm } from './employeeRules';
import { medicalMembers, payBody, payFormFrom, payFormProblem, type PayForm } from './payFields';

const FIELDS: Array<[keyof CreateForm, string, string?, string?]> = [
  ['first_name', 'First Name'],
  ['last_name', 'Last Name'],
  ['email', 'Email', 'email'],
  ['phone', 'Phone', 'tel'],
  ['address', 'Address', 'text', 'Street, City'],
  ['position', 'Position'],
  ['department', 'Department'],
  ['start_date', 'Start Date', 'date'],
  ['salary', 'Monthly Salary', 'number'],
  ['employee_id', 'Employee ID (optional)'],
  ['tax_number', 'Tax Number'],
  ['paye_number', 'PAYE Number'],
];

// A South African identity number (its date of birth is read from it), or a passport and the
// date of birth it shows.
const IDENTITY_FIELDS: Record<CreateForm['id_type'], Array<[keyof CreateForm, string, string?]>> = {
  sa_id: [['id_number', 'ID Number']],
  passport: [
    ['passport_number', 'Passport Number'],
    ['date_of_birth', 'Date of Birth', 'date'],
  ],
};

export default function EmployeeCreateView() {
  const navigate = useNavigate();
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [form, setForm] = useState<CreateForm>(EMPTY_CREATE_FORM);
  const [pay, setPay] = useState<PayForm>(() => payFormFrom(null, 0));
  const [error, setError] = useState<string | null>(null);
  const saving = useMutation(
    async (body: Record<string, unknown>) => {
      const created = await employeesApi.create(portfolioId!, body);
      const members = medicalMembers(pay);
      if (members > 0) await employeesApi.setMedicalMembers(portfolioId!, created.id, members);
      return created;
    },
    [portfolioId, pay],
  );

  const change = (key: keyof CreateForm, value: string) => {
    setForm((previous) => ({ ...previous, [key]: value }));
    setError(null);
  };

  const save = async () => {
    const failed = createError(form) ?? payFormProblem(pay);
    if (failed) {
      setError(failed);
      return;
    }
    if (portfolioId === undefined) return;
    const result = await saving.run({ ...createBody(form), ...payBody(pay) });
    if (!result.ok) {
      if (result.error !== undefined) setError(errorMessage(result.error, 'Failed to create employee'));
      return;
    }
    navigate('/payroll/employees');
  };

  return (
    <div className="space-y-6">
      <div>
        <h1 className="text-2xl font-semibold">Add Employee</h1>
        <p className="text-sm text-muted-foreground">Create a new employee record</p>
      </div>
      <Card>
        <CardContent className="pt-6">
          <form
            noValidate
            className="grid gap-4 md:grid-cols-2"
            onSubmit={(event) => {
              event.preventDefault();
              void save();
            }}
          >
            {[...FIELDS, ...IDENTITY_FIELDS[form.id_type]].map(([key, label, type, placeholder]) => (
              <Field key={key} label={label} htmlFor={`employee-${key}`}>
                <Input
                  id={`employee-${key}`}
                  type={type ?? 'text'}
                  min={type === 'number' ? 0 : undefined}
                  step={type === 'number' ? '0.01' : undefined}
                  placeholder={placeholder}
                  value={form[key]}
                  onChange={(event) => change(key, event.target.value)}
                />
              </Field>
            ))}
            <Field label="Identity Document" htmlFor="employee-id_type">
              <Select id="employee-id_type" value={form.id_type} onChange={(event) => change('id_type', event.target.value)}>
                <option value="sa_id">South African ID</option>
                <option value="passport">Passport</option>
              </Select>
            </Field>
            <Field label="Status" htmlFor="employee-status">
              <Select id="employee-status" value={form.status} onChange={(event) => change('status', event.target.value)}>
                <option value="active">Active</option>
                <option value="on_leave">On Leave</option>
                <option value="inactive">Inactive</option>
              </Select>
            </Field>
            <EmployeePaySection form={pay} onChange={setPay} idPrefix="employee" />
            <div className="space-y-4 md:col-span-2">
              <ErrorBanner message={error} />
              <div className="flex justify-end gap-2">
                <Button variant="outline" onClick={() => navigate(-1)} disabled={saving.pending}>
                  Cancel
                </Button>
                <Button type="submit" disabled={saving.pending}>
                  {saving.pending ? 'Saving…' : 'Save Employee'}
                </Button>
              </div>
            </div>
          </form>
        </CardContent>
      </Card>
    </div>
  );
}
