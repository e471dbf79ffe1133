// The pay section of the employee form.
import { Field, Input } from '@/core/ui';
import { Select } from '@/core/ui/Select';
import { PAY_FREQUENCIES, toggleDay, WEEKDAYS, type PayForm, type PayFrequency } from './payFields';

const ETI_FLAGS: ['eti_special_zone' | 'connected_person' | 'domestic_worker', string][] = [
  ['eti_special_zone', 'Works in a special economic zone'],
  ['connected_person', 'Connected person'],
  ['domestic_worker', 'Domestic worker'],
];

export function EmployeePaySection({
  form,
  onChange,
  idPrefix,
}: {
  form: PayForm;
  onChange: (form: PayForm) => void;
  idPrefix: string;
}) {
  const set = <K extends keyof PayForm>(key: K, value: PayForm[K]) => onChange({ ...form, [key]: value });
  return (
    <fieldset className="grid gap-4 rounded-md border p-3 sm:col-span-2 sm:grid-cols-2">
      <legend className="px-1 text-sm font-medium">Pay and medical aid</legend>
      <Field label="Pay frequency" htmlFor={`${idPrefix}-pay-frequency`}>
        <Select
          id={`${idPrefix}-pay-frequency`}
          value={form.pay_frequency}
          onChange={(event) => set('pay_frequency', event.target.value as PayFrequency)}
        >
          {PAY_FREQUENCIES.map(([value, label]) => (
            <option key={value} value={value}>
              {label}
            </option>
          ))}
        </Select>
      </Field>
      <Field label="Normal hours a working day" htmlFor={`${idPrefix}-normal-hours`}>
        <Input
          id={`${idPrefix}-normal-hours`}
          type="number"
          min={0}
          max={24}
          step="0.25"
          value={form.normal_hours}
          onChange={(event) => set('normal_hours', event.target.value)}
        />
      </Field>
      <div className="sm:col-span-2" role="group" aria-label="Working days">
        <p className="mb-1 text-sm font-medium">Working days</p>
        <div className="flex flex-wrap gap-3">
          {WEEKDAYS.map(([digit, label]) => (
            <label key={digit} className="flex items-center gap-1 text-sm">
              <input
                type="checkbox"
                checked={form.working_days.includes(digit)}
                onChange={() => set('working_days', toggleDay(form.working_days, digit))}
              />
              {label}
            </label>
          ))}
        </div>
      </div>
      <label className="flex items-center gap-2 text-sm">
        <input type="checkbox" checked={form.on_medical_aid} onChange={(event) => set('on_medical_aid', event.target.checked)} />
        On a medical scheme (main member)
      </label>
      {form.on_medical_aid ? (
        <Field label="Dependants on the scheme" htmlFor={`${idPrefix}-dependants`}>
          <Input
            id={`${idPrefix}-dependants`}
            type="number"
            min={0}
            max={29}
            step="1"
            value={form.dependants}
            onChange={(event) => set('dependants', event.target.value)}
          />
        </Field>
      ) : null}
      <div className="sm:col-span-2" role="group" aria-label="Employment tax incentive">
        <p className="mb-1 text-sm font-medium">Employment tax incentive</p>
        <div className="flex flex-wrap gap-4">
          {ETI_FLAGS.map(([key, label]) => (
            <label key={key} className="flex items-center gap-2 text-sm">
              <input type="checkbox" checked={form[key]} onChange={(event) => set(key, event.target.checked)} />
              {label}
            </label>
          ))}
        </div>
      </div>
    </fieldset>
  );
}
