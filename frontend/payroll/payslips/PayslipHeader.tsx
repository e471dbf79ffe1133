import type { ReactNode } from 'react';
import type { Json } from '@/core/lib/reply';

/** A payslip field as text; missing fields read as empty. */
export const str = (v: unknown) => (v === undefined || v === null ? '' : String(v));

/** Logo, "{name} Payslip", "Payroll Document" and the employer's facts. */
export function EmployerBlock({ employer, logoUrl, children }: { employer: Json; logoUrl: string; children?: ReactNode }) {
  const name = str(employer.name) || 'Company';
  return (
    <div className="flex flex-wrap items-start gap-4 border-b pb-4">
      {logoUrl ? <img src={logoUrl} alt={`${name} logo`} className="h-20 w-20 object-contain" /> : null}
      <div className="space-y-1 text-sm">
        <h2 className="text-2xl font-semibold">{name} Payslip</h2>
        <p className="font-semibold">Payroll Document</p>
        {children}
      </div>
    </div>
  );
}

export function Labelled({ label, value }: { label: string; value: unknown }) {
  const text = str(value);
  return text ? (
    <p>
      {label}
      {text}
    </p>
  ) : null;
}
