// The parts both payslip views show the same way: earnings, deductions and the totals, all
// from the service's figures.
import { formatMoney } from '@/core/lib/money';
import type { Figures } from './payslipRules';
import { configured } from './payslipDocument';

export function EarningsTable({ figures, currency }: { figures: Figures; currency: string }) {
  return (
    <table className="w-full text-sm">
      <caption className="py-2 text-left font-medium">Earnings</caption>
      <thead>
        <tr className="border-b text-left">
          <th className="py-2">Description</th>
          <th className="py-2 text-right">Amount</th>
        </tr>
      </thead>
      <tbody>
        {figures.earnings.map((e, i) => (
          <tr key={i} className="border-b">
            <td className="py-2">{e.label}</td>
            <td className="py-2 text-right">{formatMoney(e.amount, currency)}</td>
          </tr>
        ))}
      </tbody>
      <tfoot>
        <tr>
          <th className="py-2 text-left">Gross Earnings</th>
          <td className="py-2 text-right font-medium">{formatMoney(figures.gross, currency)}</td>
        </tr>
      </tfoot>
    </table>
  );
}

export function DeductionsTable({ figures, currency }: { figures: Figures; currency: string }) {
  return (
    <table className="w-full text-sm">
      <caption className="py-2 text-left font-medium">Deductions</caption>
      <thead>
        <tr className="border-b text-left">
          <th className="py-2">Description</th>
          <th className="py-2">Configured</th>
          <th className="py-2 text-right">Amount</th>
        </tr>
      </thead>
      <tbody>
        {figures.deductions.length === 0 ? (
          <tr>
            <td colSpan={3} className="py-2 text-muted-foreground">
              No deductions
            </td>
          </tr>
        ) : (
          figures.deductions.map((d, i) => (
            <tr key={i} className="border-b">
              <td className="py-2">{d.name}</td>
              <td className="py-2">{configured(d, currency)}</td>
              <td className="py-2 text-right">{formatMoney(d.amount, currency)}</td>
            </tr>
          ))
        )}
      </tbody>
      <tfoot>
        <tr>
          <th className="py-2 text-left" colSpan={2}>
            Total Deductions
          </th>
          <td className="py-2 text-right font-medium">{formatMoney(figures.totalDeductions, currency)}</td>
        </tr>
      </tfoot>
    </table>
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
    <table className="w-full text-sm">
      <caption className="py-2 text-left font-medium">Allowances</caption>
      <thead>
        <tr className="border-b text-left">
          <th className="py-2">Name</th>
          <th className="py-2">Type</th>
          <th className="py-2">Basis</th>
          <th className="py-2">Value</th>
          <th className="py-2 text-right">Amount</th>
        </tr>
      </thead>
      <tbody>
        {figures.allowances.map((a, i) => (
          <tr key={i} className="border-b">
            <td className="py-2">{a.name}</td>
            <td className="py-2">{a.type}</td>
            <td className="py-2">{a.basis}</td>
            <td className="py-2">{configured(a, currency)}</td>
            <td className="py-2 text-right">{formatMoney(a.amount, currency)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
