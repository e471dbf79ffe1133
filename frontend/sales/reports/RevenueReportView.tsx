import { Card, CardContent, CardHeader, CardTitle } from '@/core/ui';
import { moneyOf, outstandingRatio, section } from '@/sales/documents/reportFigures';
import ReportFrame from './ReportFrame';
import { Bar, FigureCard, MonthlyBars, RiskFlagsCard, StatusList } from './reportCards';

export default function RevenueReportView() {
  return (
    <ReportFrame kind="revenue" subtitle="Paid vs outstanding and overdue insights.">
      {(report) => {
        const money = moneyOf(report);
        const revenue = section(report, 'revenue');
        const invoices = section(report, 'invoices');
        const ratio = outstandingRatio(revenue);
        const previous = section(report, 'previous_period');
        const before =
          previous && typeof previous.revenue === 'object' ? (previous.revenue as Record<string, unknown>) : undefined;
        const against = (field: string, hint: string) => (before ? `${hint} · previous period ${money(before[field])}` : hint);
        return (
          <div className="space-y-4">
            <section aria-label="Revenue figures" className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4">
              <FigureCard
                title="Total Billed"
                value={money(revenue?.total_billed)}
                hint={against('total_billed', 'Sum of all invoices in range')}
              />
              <FigureCard
                title="Paid"
                value={money(revenue?.total_paid)}
                hint={against('total_paid', 'Received in the period')}
              />
              <FigureCard
                title="Outstanding"
                value={money(revenue?.outstanding)}
                hint={against('outstanding', 'Unpaid (includes overdue)')}
              />
              <FigureCard title="Overdue" value={money(revenue?.overdue)} hint={against('overdue', 'Past due invoices')} />
            </section>
            <div className="grid gap-4 lg:grid-cols-2">
              <Card>
                <CardHeader>
                  <CardTitle>Outstanding Ratio</CardTitle>
                </CardHeader>
                <CardContent className="space-y-3">
                  <div className="flex items-center gap-4">
                    <div
                      className="grid h-28 w-28 shrink-0 place-items-center rounded-full"
                      style={{ background: `conic-gradient(rgb(var(--primary)) ${Math.min(100, ratio)}%, rgb(var(--muted)) 0)` }}
                    >
                      <div className="flex h-20 w-20 flex-col items-center justify-center rounded-full bg-card text-center">
                        <span className="text-lg font-semibold" data-testid="outstanding-ratio">{`${ratio}%`}</span>
                        <span className="text-xs text-muted-foreground">Outstanding</span>
                      </div>
                    </div>
                    <p className="flex-1 text-sm text-muted-foreground">
                      Percentage of total billed still unpaid. Lower is better. Consider follow-ups on overdue invoices to improve
                      cash flow.
                    </p>
                  </div>
                  <Bar pct={ratio} label={`${ratio}% outstanding`} />
                  <ul className="flex flex-wrap gap-3 text-xs">
                    <li>Healthy: &lt; 40%</li>
                    <li>Watch: 40–70%</li>
                    <li>Critical: &gt; 70%</li>
                  </ul>
                </CardContent>
              </Card>
              <Card>
                <CardHeader>
                  <CardTitle>Invoices</CardTitle>
                </CardHeader>
                <CardContent className="space-y-4">
                  <StatusList invoices={invoices} money={money} />
                  <h4 className="text-sm font-semibold">Monthly (last 12)</h4>
                  <MonthlyBars invoices={invoices} />
                </CardContent>
              </Card>
            </div>
            <RiskFlagsCard report={report} />
          </div>
        );
      }}
    </ReportFrame>
  );
}
