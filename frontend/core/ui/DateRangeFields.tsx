import { Input, Label } from './Input';

/** The "From" and "To" dates of a filtered list, each inclusive; an empty one leaves that side open. */
export function DateRangeFields({
  idPrefix,
  from,
  to,
  onChange,
}: {
  idPrefix: string;
  from: string | undefined;
  to: string | undefined;
  onChange: (change: { from?: string; to?: string }) => void;
}) {
  return (
    <>
      <div className="space-y-1">
        <Label htmlFor={`${idPrefix}-from`}>From</Label>
        <Input id={`${idPrefix}-from`} type="date" value={from ?? ''} onChange={(e) => onChange({ from: e.target.value })} />
      </div>
      <div className="space-y-1">
        <Label htmlFor={`${idPrefix}-to`}>To</Label>
        <Input id={`${idPrefix}-to`} type="date" value={to ?? ''} onChange={(e) => onChange({ to: e.target.value })} />
      </div>
    </>
  );
}
