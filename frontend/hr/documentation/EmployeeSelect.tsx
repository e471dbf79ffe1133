import { Field } from '@/core/ui';
import { selectClass } from '../shared/GenerationMethodStep';
import { employeeName, type Employee } from './documentRules';

/** The portfolio's employees by record id (the value), shown by name. */
export default function EmployeeSelect({
  id,
  label,
  value,
  onChange,
  employees,
}: {
  id: string;
  label: string;
  value: string;
  onChange: (id: string) => void;
  employees: Employee[];
}) {
  return (
    <Field label={label} htmlFor={id}>
      <select id={id} className={selectClass} value={value} onChange={(e) => onChange(e.target.value)}>
        <option value="">Select employee...</option>
        {employees.map((e) => (
          <option key={String(e.id)} value={String(e.id)}>
            {employeeName(e) || `#${String(e.employee_number ?? e.id)}`}
          </option>
        ))}
      </select>
    </Field>
  );
}
