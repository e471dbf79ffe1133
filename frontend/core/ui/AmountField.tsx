import { Field, Input } from './Input';

/** A labelled number entry (two decimals) whose refusal shows under it and marks it invalid. */
export function AmountField({
  id,
  label,
  value,
  error,
  min = 0,
  max,
  placeholder,
  onChange,
}: {
  id: string;
  label: string;
  value: string;
  error: string | null;
  min?: number;
  max?: number;
  placeholder?: string;
  /** The typed text; the caller checks it and sets `error`. */
  onChange: (text: string) => void;
}) {
  return (
    <Field label={label} htmlFor={id} error={error}>
      <Input
        id={id}
        type="number"
        min={min}
        max={max}
        step="0.01"
        placeholder={placeholder}
        value={value}
        aria-invalid={error ? true : undefined}
        onChange={(event) => onChange(event.target.value)}
      />
    </Field>
  );
}
