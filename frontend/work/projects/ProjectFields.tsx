import { Field, Input } from '@/core/ui';
import { Select } from '@/core/ui/Select';
import { PROJECT_PRIORITIES, PROJECT_STATUSES, employeeName, type ProjectForm } from './projectRules';
import type { useEmployees } from '../tasks/useChoices';

/** The project form fields shared by the create dialog and the details view's editor. */
interface Props {
  form: ProjectForm;
  set: (patch: Partial<ProjectForm>) => void;
  /** Keeps the field ids unique to the form they sit in. */
  idPrefix: string;
}

function ChoiceField({
  label,
  id,
  value,
  choices,
  onChange,
}: {
  label: string;
  id: string;
  value: string;
  choices: readonly (readonly [string, string])[];
  onChange: (value: string) => void;
}) {
  return (
    <Field label={label} htmlFor={id}>
      <Select id={id} value={value} onChange={(e) => onChange(e.target.value)}>
        {choices.map(([choice, text]) => (
          <option key={choice} value={choice}>
            {text}
          </option>
        ))}
      </Select>
    </Field>
  );
}

export function ProjectStatusField({ form, set, idPrefix }: Props) {
  return (
    <ChoiceField
      label="Status"
      id={`${idPrefix}status`}
      value={form.status}
      choices={PROJECT_STATUSES}
      onChange={(status) => set({ status })}
    />
  );
}

export function ProjectPriorityField({ form, set, idPrefix }: Props) {
  return (
    <ChoiceField
      label="Priority"
      id={`${idPrefix}priority`}
      value={form.priority}
      choices={PROJECT_PRIORITIES}
      onChange={(priority) => set({ priority })}
    />
  );
}

export function ProjectManagerField({
  form,
  set,
  idPrefix,
  employees,
  noneLabel,
  className,
}: Props & { employees: ReturnType<typeof useEmployees>['list']; noneLabel: string; className?: string }) {
  return (
    <Field label="Project Manager" htmlFor={`${idPrefix}manager`} className={className}>
      <Select id={`${idPrefix}manager`} value={form.manager_id} onChange={(e) => set({ manager_id: e.target.value })}>
        <option value="">{noneLabel}</option>
        {employees.map((e) => (
          <option key={String(e.id)} value={String(e.id)}>
            {employeeName(e)}
          </option>
        ))}
      </Select>
    </Field>
  );
}

/** Start date, end date and deadline. */
export function ProjectDateFields({ form, set, idPrefix }: Props) {
  const dates = [
    ['Start Date', 'start', 'start_date'],
    ['End Date', 'end', 'end_date'],
    ['Deadline', 'deadline', 'deadline'],
  ] as const;
  return dates.map(([label, id, key]) => (
    <Field key={key} label={label} htmlFor={`${idPrefix}${id}`}>
      <Input id={`${idPrefix}${id}`} type="date" value={form[key]} onChange={(e) => set({ [key]: e.target.value })} />
    </Field>
  ));
}
