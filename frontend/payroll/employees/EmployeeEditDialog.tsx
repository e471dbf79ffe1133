import { useEffect, useState, type ReactNode } from 'react';
import { ApiError, errorMessage, isStaleVersion } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { formatMoney } from '@/core/lib/money';
import { formatDate } from '@/core/lib/dates';
import { useMutation } from '@/core/lib/useMutation';
import { Button, Dialog, Field, Input, StepProgress, Textarea } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { employeesApi } from './api';
import { EmployeePaySection } from './EmployeePaySection';
import { medicalMembers, payBody, payFormFrom, payFormProblem, type PayForm } from './payFields';
import {
  DEPARTMENTS,
  EDIT_STEPS,
  editFormFrom,
  EMPLOYMENT_TYPES,
  stepComplete,
  updateBody,
  type EditForm,
  type Employee,
} from './employeeRules';

const FAILED = 'Failed to update employee. Please try again.';

export default function EmployeeEditDialog({
  employee,
  open,
  onOpenChange,
  onSuccess,
}: {
  employee: Employee | null;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onSuccess: () => void;
}) {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [step, setStep] = useState(1);
  const [form, setForm] = useState<EditForm | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [pay, setPay] = useState<PayForm | null>(null);
  const [membersBefore, setMembersBefore] = useState(0);
  const saving = useMutation(
    async (body: Record<string, unknown>) => {
      const saved = await employeesApi.update(portfolioId!, employee!.id!, body);
      const members = pay ? medicalMembers(pay) : membersBefore;
      if (members !== membersBefore) await employeesApi.setMedicalMembers(portfolioId!, employee!.id!, members);
      return saved;
    },
    [portfolioId, employee?.id, pay, membersBefore],
  );

  useEffect(() => {
    if (open && employee) {
      setForm(editFormFrom(employee));
      setPay(null);
      setError(null);
      if (portfolioId === undefined || employee.id === undefined) return;
      let current = true;
      employeesApi
        .medicalMembers(portfolioId, employee.id)
        .then((members) => {
          if (!current) return;
          setMembersBefore(members);
          setPay(payFormFrom(employee, members));
        })
        .catch(() => current && setError('Could not load the medical aid members.'));
      return () => {
        current = false;
      };
    }
  }, [open, employee, portfolioId]);

  if (!form || !employee) return null;
  const set = (key: keyof EditForm, value: string) => {
    setForm({ ...form, [key]: value });
    setError(null);
  };
  const input = (key: keyof EditForm, label: string, props: Record<string, unknown> = {}): ReactNode => (
    <Field label={label} htmlFor={`edit-${key}`}>
      <Input id={`edit-${key}`} value={form[key]} onChange={(event) => set(key, event.target.value)} {...props} />
    </Field>
  );

  const next = () => {
    if (!stepComplete(step, form)) {
      setError('Please fill in all required fields');
      return;
    }
    setError(null);
    setStep(step + 1);
  };
  const submit = async () => {
    const problem = pay ? payFormProblem(pay) : null;
    if (problem) {
      setError(problem);
      return;
    }
    const result = await saving.run({ ...updateBody(form, employee), ...(pay ? payBody(pay) : {}), version: employee.version });
    if (!result.ok) {
      // Changed elsewhere: say so, and keep the dialog and what was typed.
      if (!result.ok && isStaleVersion(result.error)) setError(errorMessage(result.error, FAILED));
      // A refused field (an identity number with a wrong check digit, say): its own reason.
      else if (result.error instanceof ApiError && (result.error.status === 422 || result.error.status === 409))
        setError(errorMessage(result.error, FAILED));
      else if (result.error !== undefined) setError(FAILED);
      return;
    }
    onSuccess();
    setStep(1);
    onOpenChange(false);
  };
  const amount = form.salary_type === 'hourly' ? form.hourly_rate : form.base_salary;

  return (
    <Dialog
      open={open}
      onOpenChange={(next) => (!saving.pending ? onOpenChange(next) : undefined)}
      title={`Edit Employee - ${employee.first_name ?? ''} ${employee.last_name ?? ''}`}
      className="max-w-2xl"
    >
      <div className="space-y-4">
        <StepProgress labels={EDIT_STEPS} step={step} />
        {step === 1 ? (
          <div className="grid gap-4 sm:grid-cols-2">
            {input('first_name', 'First Name *', { placeholder: 'Enter first name' })}
            {input('last_name', 'Last Name *', { placeholder: 'Enter last name' })}
            {input('email', 'Email Address *', { type: 'email', placeholder: 'name@example.co.za' })}
            {input('phone', 'Phone Number *', { placeholder: '+27123456789' })}
            {input('address', 'Address', { placeholder: 'Street, City' })}
          </div>
        ) : null}
        {step === 2 ? (
          <div className="grid gap-4 sm:grid-cols-2">
            {input('position', 'Position/Job Title *', { placeholder: 'e.g., Senior Developer, Manager, Designer' })}
            <Field label="Department *" htmlFor="edit-department">
              <Select id="edit-department" value={form.department} onChange={(event) => set('department', event.target.value)}>
                <option value="">Select department</option>
                {DEPARTMENTS.some(([value]) => value === form.department) || !form.department ? null : (
                  <option value={form.department}>{form.department}</option>
                )}
                {DEPARTMENTS.map(([value, label]) => (
                  <option key={value} value={value}>
                    {label}
                  </option>
                ))}
              </Select>
            </Field>
            <Field label="Employment Type *" htmlFor="edit-employment-type">
              <Select
                id="edit-employment-type"
                value={form.employment_type}
                onChange={(event) => set('employment_type', event.target.value)}
              >
                <option value="">Select employment type</option>
                {EMPLOYMENT_TYPES.map(([value, label]) => (
                  <option key={value} value={value}>
                    {label}
                  </option>
                ))}
              </Select>
            </Field>
          </div>
        ) : null}
        {step === 3 ? (
          <div className="grid gap-4 sm:grid-cols-2">
            {input('start_date', 'Start Date *', { type: 'date' })}
            <Field label="Salary Type *" htmlFor="edit-salary-type">
              <Select id="edit-salary-type" value={form.salary_type} onChange={(event) => set('salary_type', event.target.value)}>
                <option value="monthly">Monthly Salary</option>
                <option value="hourly">Hourly Rate</option>
              </Select>
            </Field>
            {form.salary_type === 'monthly'
              ? input('base_salary', 'Monthly Salary *', { type: 'number', min: 0, placeholder: '75000' })
              : input('hourly_rate', 'Hourly Rate *', { type: 'number', min: 0, step: '0.01', placeholder: '25.00' })}
            <Field label="Status" htmlFor="edit-status">
              <Select id="edit-status" value={form.status} onChange={(event) => set('status', event.target.value)}>
                <option value="active">Active</option>
                <option value="on_leave">On Leave</option>
                <option value="inactive">Inactive</option>
                <option value="terminated">Terminated</option>
              </Select>
            </Field>
            {form.status === 'terminated' ? input('end_date', 'End Date *', { type: 'date' }) : null}
            {pay ? <EmployeePaySection form={pay} onChange={setPay} idPrefix="edit" /> : null}
          </div>
        ) : null}
        {step === 4 ? (
          <div className="space-y-4">
            <div className="grid gap-4 sm:grid-cols-3">
              {input('tax_number', 'Tax Number')}
              {input('paye_number', 'PAYE Number')}
            </div>
            <div className="grid gap-4 sm:grid-cols-3">
              <Field label="Identity Document" htmlFor="edit-id_type">
                <Select id="edit-id_type" value={form.id_type} onChange={(event) => set('id_type', event.target.value)}>
                  <option value="sa_id">South African ID</option>
                  <option value="passport">Passport</option>
                </Select>
              </Field>
              {form.id_type === 'passport' ? (
                <>
                  {input('passport_number', 'Passport Number')}
                  {input('date_of_birth', 'Date of Birth', { type: 'date' })}
                </>
              ) : (
                input('id_number', 'ID Number')
              )}
            </div>
            <Field label="Notes (Optional)" htmlFor="edit-notes">
              <Textarea
                id="edit-notes"
                rows={4}
                placeholder="Add any additional notes about the employee..."
                value={form.notes}
                onChange={(event) => set('notes', event.target.value)}
              />
            </Field>
            <div className="rounded-md border border-border p-4 text-sm">
              <p className="mb-2 font-semibold">Employee Summary</p>
              <p>Name: {`${form.first_name} ${form.last_name}`}</p>
              <p>Email: {form.email}</p>
              <p>Position: {form.position}</p>
              <p>Department: {form.department}</p>
              <p>Start Date: {formatDate(form.start_date)}</p>
              <p>
                Salary: {formatMoney(amount)}
                {form.salary_type === 'hourly' ? '/hour' : '/month'}
              </p>
            </div>
          </div>
        ) : null}
        <ErrorBanner message={error} />
        <div className="flex justify-between gap-2">
          <Button
            variant="outline"
            disabled={step === 1 || saving.pending}
            onClick={() => {
              setStep(step - 1);
              setError(null);
            }}
          >
            Previous
          </Button>
          {step < 4 ? (
            <Button onClick={next}>Next</Button>
          ) : (
            <Button onClick={() => void submit()} disabled={saving.pending}>
              {saving.pending ? 'Updating...' : 'Update Employee'}
            </Button>
          )}
        </div>
      </div>
    </Dialog>
  );
}
