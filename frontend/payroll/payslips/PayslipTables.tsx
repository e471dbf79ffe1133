// The parts both payslip views show the same way: earnings, deductions and the totals, all
// from the service's figures.
import type { ReactNode } from 'react';
import { formatMoney } from '@/core/lib/money';
import type { Figures } from './payslipRules';
import { configured } from './payslipDocument';

/**
 * A payslip table: its caption, the headings and rows of cells; the last column (the amount) is
 * aligned right, and a total row, when given, sums it up.
 */
export function PayslipTable({
  caption,
  columns,
  rows,
  emptyText,
  total,
}: {
  caption: string;
  columns: string[];
  rows: ReactNode[][];
  /** Shown as the only row when there are none; without it the body stays empty. */
  emptyText?: string;
  total?: { label: string; value: ReactNode; strong?: boolean };
}) {
  const last = columns.length - 1;
  const right = (i: number, base: string) => (i === last ? `${base} text-right` : base);
  return (
    <table className="w-full text-sm">
      <caption className="py-2 text-left font-medium">{caption}</caption>
      <thead>
        <tr className="border-b text-left">
          {columns.map((column, i) => (
            <th key={column} className={right(i, 'py-2')}>
              {column}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {rows.length === 0 && emptyText ? (
          <tr>
            <td colSpan={columns.length} className="py-2 text-muted-foreground">
              {emptyText}
            </td>
          </tr>
        ) : (
          rows.map((cells, r) => (
            <tr key={r} className="border-b">
              {cells.map((cell, i) => (
                <td key={i} className={right(i, 'py-2')}>
                  {cell}
                </td>
              ))}
            </tr>
          ))
        )}
      </tbody>
      {total ? (
        <tfoot>
          <tr>
            <th className="py-2 text-left" colSpan={last > 1 ? last : undefined}>
              {total.label}
            </th>
            <td className={total.strong ? 'py-2 text-right font-medium' : 'py-2 text-right'}>{total.value}</td>
          </tr>
        </tfoot>
      ) : null}
    </table>
  );
}

export function EarningsTable({ figures, currency }: { figures: Figures; currency: string }) {
  return (
    <PayslipTable
      caption="Earnings"
      columns={['Description', 'Amount']}
      rows={figures.earnings.map((e) => [e.label, formatMoney(e.amount, currency)])}
      total={{ label: 'Gross Earnings', value: formatMoney(figures.gross, currency), strong: true }}
    />
  );
}

export function DeductionsTable({ figures, currency }: { figures: Figures; currency: string }) {
  return (
    <PayslipTable
      caption="Deductions"
      columns={['Description', 'Configured', 'Amount']}
      rows={figures.deductions.map((d) => [d.name, configured(d, currency), formatMoney(d.amount, currency)])}
      emptyText="No deductions"
      total={{ label: 'Total Deductions', value: formatMoney(figures.totalDeductions, currency), strong: true }}
    />
  );
}

export function TotalBoxes({ figures, currency }: { figures: Figures; currency: string }) {
  const boxes: [string, number][] = [
    ['Gross Pay', figures.gross],
    ['Total Deductions', figures.totalDeductions],
    ['Net Pay', figures.net],
  ];
  return (
    <div className="grid gap-3 sm:grid-cols-3">
      {boxes.map(([label, value]) => (
        <div key={label} className="rounded-md border p-3">
          <div className="text-sm text-muted-foreground">{label}</div>
          <div className="text-lg font-semibold" data-figure={label}>
            {formatMoney(value, currency)}
          </div>
        </div>
      ))}
    </div>
  );
}

export function AllowancesTable({ figures, currency }: { figures: Figures; currency: string }) {
  if (figures.allowances.length === 0) return null;
  return (
    <PayslipTable
      caption="Allowances"
      columns={['Name', 'Type', 'Basis', 'Value', 'Amount']}
      rows={figures.allowances.map((a) => [a.name, a.type, a.basis, configured(a, currency), formatMoney(a.amount, currency)])}
    />
  );
}

/** The medical scheme fees tax credit and what the employer pays on top. */
export function CreditAndEmployer({ figures, currency }: { figures: Figures; currency: string }) {
  return (
    <>
      {figures.credit !== 0 ? (
        <p className="text-sm" data-figure="Medical credit">
          Medical scheme fees tax credit (reduces PAYE): {formatMoney(figures.credit, currency)}
        </p>
      ) : null}
      {figures.contributions.length > 0 ? (
        <PayslipTable
          caption="Employer contributions (company paid)"
          columns={['Description', 'Amount']}
          rows={figures.contributions.map((c) => [c.name, formatMoney(c.amount, currency)])}
          total={{ label: 'Total employer contributions', value: formatMoney(figures.contributionsTotal, currency) }}
        />
      ) : null}
    </>
  );
}
