import type { DecimalRule } from '@/core/lib/money';
import { DecimalInput } from './DecimalInput';
import { Field } from './Input';

/** A labelled amount entry (the one decimal entry) whose refusal shows under it and marks it invalid. */
export function AmountField({
  id,
  label,
  value,
  error,
  rule,
  placeholder,
  onChange,
}: {
  id: string;
  label: string;
  value: string;
  error: string | null;
  rule?: DecimalRule;
  placeholder?: string;
  /** The typed text; the caller checks it and sets `error`. */
  onChange: (text: string) => void;
}) {
  return (
    <Field label={label} htmlFor={id} error={error}>
      <DecimalInput
        id={id}
        rule={rule}
        placeholder={placeholder}
        value={value}
        aria-invalid={error ? true : undefined}
        onChange={onChange}
      />
    </Field>
  );
}
