import { Fragment } from 'react';
import { formatMoney } from '@/core/lib/money';
import { Card, CardContent } from '@/core/ui';
import { AccountLink } from '../accounts/AccountLink';
import type { Kind, ProfitLossMatrix } from './statementRules';

const monthTitle = (month: string) =>
  new Date(`${month}-01T00:00:00`).toLocaleDateString('en-ZA', { month: 'short', year: '2-digit' });
const signClass = (v: number) => (v < 0 ? 'text-destructive' : 'text-green-700 dark:text-green-400');

function TotalRow({ label, line, colour }: { label: string; line: { months: number[]; total: number }; colour?: boolean }) {
  return (
    <tr className="border-b border-border font-semibold">
      <td className="py-1">{label}</td>
      {line.months.map((v, i) => (
        <td key={i} className="py-1 text-right tabular-nums">
          {formatMoney(v)}
        </td>
      ))}
      <td className={`py-1 text-right tabular-nums ${colour ? signClass(line.total) : ''}`}>{formatMoney(line.total)}</td>
    </tr>
  );
}

const SECTIONS: { kind: Kind; heading: string; total: string; key: 'revenue' | 'cost' | 'expense' }[] = [
  { kind: 'revenue', heading: 'Revenue', total: 'Total Revenue', key: 'revenue' },
  { kind: 'cost', heading: 'Cost of Sales', total: 'Total Cost of Sales', key: 'cost' },
  { kind: 'expense', heading: 'Expenses', total: 'Total Expenses', key: 'expense' },
];

/** Quick analysis and the account-by-month matrix of a monthly profit and loss. */
export function ProfitLossTable({ matrix, range }: { matrix: ProfitLossMatrix; range?: { from: string; to: string } | null }) {
  const { totals } = matrix;
  const analysis: [string, string][] = [
    ['Revenue', formatMoney(totals.revenue.total)],
    ['Gross Profit', formatMoney(totals.gross.total)],
    ['Expenses', formatMoney(totals.expense.total)],
    ['Net Income', formatMoney(totals.net.total)],
    ['Profit Margin', matrix.margin],
  ];
  return (
    <div className="space-y-4">
      {matrix.reclassified ? (
        <p className="text-sm text-muted-foreground">
          Some operating expense accounts were supplied inside Cost of Sales by the backend. They were reclassified locally to
          Expenses for accurate Gross Profit.
        </p>
      ) : null}
      <Card>
        <CardContent className="pt-6">
          <h2 className="mb-2 font-semibold">Quick Analysis</h2>
          <dl className="grid gap-3 sm:grid-cols-5" data-testid="pl-analysis">
            {analysis.map(([name, value]) => (
              <div key={name}>
                <dt className="text-xs text-muted-foreground">{name}</dt>
                <dd className="font-semibold">{value}</dd>
              </div>
            ))}
          </dl>
        </CardContent>
      </Card>
      <Card>
        <CardContent className="overflow-x-auto pt-6">
          {matrix.rows.length === 0 ? (
            <p>No data for period.</p>
          ) : (
            <table className="w-full text-sm" data-testid="pl-matrix">
              <thead>
                <tr className="border-b border-border text-left">
                  <th className="py-2">Account</th>
                  {matrix.months.map((m) => (
                    <th key={m} className="py-2 text-right">
                      {monthTitle(m)}
                    </th>
                  ))}
                  <th className="py-2 text-right">Total</th>
                </tr>
              </thead>
              <tbody>
                {SECTIONS.map((s) => (
                  <Fragment key={s.kind}>
                    <tr>
                      <td colSpan={matrix.months.length + 2} className="pt-3 font-semibold">
                        {s.heading}
                      </td>
                    </tr>
                    {matrix.rows
                      .filter((r) => r.kind === s.kind)
                      .map((r) => (
                        <tr key={`${r.kind}-${r.name}`} className="border-b border-border">
                          <td className="py-1 pl-4">
                            {r.accountId ? (
                              <AccountLink id={r.accountId} from={range?.from} to={range?.to}>
                                {r.name}
                              </AccountLink>
                            ) : (
                              r.name
                            )}
                          </td>
                          {r.months.map((v, i) => (
                            <td key={i} className="py-1 text-right tabular-nums">
                              {formatMoney(v)}
                            </td>
                          ))}
                          <td className="py-1 text-right tabular-nums">{formatMoney(r.total)}</td>
                        </tr>
                      ))}
                    <TotalRow label={s.total} line={totals[s.key]} />
                    {s.kind === 'cost' ? <TotalRow label="Gross Profit" line={totals.gross} colour /> : null}
                  </Fragment>
                ))}
                <TotalRow label="Net Income" line={totals.net} colour />
              </tbody>
              <tfoot>
                <TotalRow label="Grand Totals" line={totals.net} colour />
              </tfoot>
            </table>
          )}
        </CardContent>
      </Card>
    </div>
  );
}
