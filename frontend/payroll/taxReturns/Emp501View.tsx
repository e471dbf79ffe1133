// The reconciliation of the interim (March to August) or annual (March to February) period:
// per month what the returns declared, what was paid and what the payslips carry, and where
// they differ.
import { useState } from 'react';
import { useNavigate } from 'react-router';
import type { Emp501Reconciliation } from '@/core/api/contract';
import { formatDate, todayLocal } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardHeader, CardTitle, Label } from '@/core/ui';
import { DataTable } from '@/core/ui/DataTable';
import { ErrorBanner, SuccessBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { taxReturnsApi } from './api';
import { monthName, taxYearName, taxYearOf } from './returnRules';

type Month = Emp501Reconciliation['months'][number];

const pair = (declared: string, payslips: string) =>
  declared === payslips ? formatMoney(declared) : `${formatMoney(declared)} / ${formatMoney(payslips)}`;

export default function Emp501View() {
  const navigate = useNavigate();
  const { portfolioId } = usePortfolioScope();
  const current = taxYearOf(todayLocal());
  const [kind, setKind] = useState<'interim' | 'annual'>('interim');
  const [year, setYear] = useState(current);
  const loaded = useResource(
    portfolioId === undefined ? null : () => taxReturnsApi.reconciliation(portfolioId, kind, year),
    [portfolioId, kind, year],
    { errorMessage: 'Failed to fetch the reconciliation' },
  );
  const r = loaded.data;
  const years = [current - 2, current - 1, current];

  return (
    <div className="space-y-6">
      <div>
        <Button variant="outline" size="sm" onClick={() => navigate('/payroll/returns')}>
          Back to tax returns
        </Button>
        <h1 className="mt-2 text-2xl font-semibold">EMP501 reconciliation</h1>
        <p className="text-sm text-muted-foreground">
          The returns declared, the payments made and the payslips&apos; totals (what the tax certificates carry) must agree.
        </p>
      </div>
      <div className="flex flex-wrap items-end gap-4">
        <div className="space-y-1">
          <Label htmlFor="emp501-kind">Period</Label>
          <Select id="emp501-kind" value={kind} onChange={(e) => setKind(e.target.value === 'annual' ? 'annual' : 'interim')}>
            <option value="interim">Interim (March – August)</option>
            <option value="annual">Annual (March – February)</option>
          </Select>
        </div>
        <div className="space-y-1">
          <Label htmlFor="emp501-year">Tax year</Label>
          <Select id="emp501-year" value={String(year)} onChange={(e) => setYear(Number(e.target.value))}>
            {years.map((y) => (
              <option key={y} value={y}>
                {taxYearName(y)}
              </option>
            ))}
          </Select>
        </div>
      </div>
      <ErrorBanner message={loaded.error} />
      {r ? (
        <>
          {r.agrees ? (
            <SuccessBanner message={`Everything agrees for ${monthName(r.start)} to ${monthName(r.end)}.`} />
          ) : (
            <Card>
              <CardHeader>
                <CardTitle>Differences</CardTitle>
              </CardHeader>
              <CardContent>
                <p className="mb-2 text-sm text-muted-foreground">
                  Tax certificates are not issued while these remain. Due {formatDate(r.due_date)}.
                </p>
                <ul className="space-y-1 text-sm" aria-label="Differences">
                  {r.differences.map((d) => (
                    <li key={`${d.period}-${d.figure}`}>{d.message}</li>
                  ))}
                </ul>
              </CardContent>
            </Card>
          )}
          <Card>
            <CardContent className="p-0">
              <DataTable<Month>
                label="Reconciliation by month"
                rows={r.months}
                rowKey={(m) => m.period}
                empty="No months"
                columns={[
                  { header: 'Month', cell: (m) => monthName(m.period), className: 'font-medium' },
                  { header: 'Declared', cell: (m) => (m.declared ? 'Yes' : 'No') },
                  { header: 'PAYE (declared / payslips)', cell: (m) => pair(m.declared_paye, m.payslip_paye) },
                  { header: 'SDL', cell: (m) => pair(m.declared_sdl, m.payslip_sdl) },
                  { header: 'UIF', cell: (m) => pair(m.declared_uif, m.payslip_uif) },
                  { header: 'ETI', cell: (m) => pair(m.declared_eti, m.payslip_eti) },
                  { header: 'Payable', cell: (m) => formatMoney(m.declared_payable) },
                  { header: 'Paid', cell: (m) => formatMoney(m.paid) },
                ]}
              />
              <p className="p-4 text-sm">
                Totals: PAYE declared {formatMoney(r.totals.declared_paye)}, on payslips {formatMoney(r.totals.payslip_paye)}; ETI
                declared {formatMoney(r.totals.declared_eti)}, on payslips {formatMoney(r.totals.payslip_eti)}; paid{' '}
                {formatMoney(r.totals.paid)} of {formatMoney(r.totals.declared_payable)}.
              </p>
            </CardContent>
          </Card>
        </>
      ) : null}
    </div>
  );
}
