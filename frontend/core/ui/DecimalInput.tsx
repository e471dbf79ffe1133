import { useState, type InputHTMLAttributes } from 'react';
import { decimalProblem, type DecimalRule } from '@/core/lib/money';
import { Input } from './Input';

type Props = Omit<InputHTMLAttributes<HTMLInputElement>, 'type' | 'value' | 'onChange' | 'inputMode' | 'min' | 'max'> & {
  id: string;
  /** The text exactly as typed; the caller keeps it and reads it with readDecimal when saving. */
  value: string;
  onChange: (text: string) => void;
  rule?: DecimalRule;
  /** Shows the refusal before the field was left (the form tried to save). */
  showProblem?: boolean;
};

/**
 * The one entry of quantities, prices and amounts. It never rewrites what is typed (no jump to
 * 1, no leading zero); a decimal comma or point is accepted; the text is checked when the field
 * is left, or when the form asks (`showProblem`), and the refusal shows under the field.
 */
export function DecimalInput({ id, value, onChange, rule, showProblem, onBlur, className, ...rest }: Props) {
  const [left, setLeft] = useState(false);
  const problem = left || showProblem ? decimalProblem(value, rule) : null;
  const problemId = `${id}-problem`;
  return (
    <>
      <Input
        {...rest}
        id={id}
        type="text"
        inputMode="decimal"
        autoComplete="off"
        className={className}
        value={value}
        aria-invalid={problem || rest['aria-invalid'] ? true : undefined}
        aria-describedby={problem ? problemId : undefined}
        onChange={(event) => onChange(event.target.value)}
        onBlur={(event) => {
          setLeft(true);
          onBlur?.(event);
        }}
      />
      {problem ? (
        <p id={problemId} className="text-xs text-destructive">
          {problem}
        </p>
      ) : null}
    </>
  );
}
