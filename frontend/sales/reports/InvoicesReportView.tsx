import { invoiceTotals, moneyOf, section } from '@/sales/documents/reportFigures';
import ReportFrame from './ReportFrame';
import { FigureCard, MonthlyBars, Panel, RiskFlagsCard, StatusList } from './reportCards';

const pctTone = (pct: number) => (pct >= 50 ? 'text-destructive' : pct >= 30 ? 'text-amber-600 dark:text-amber-400' : undefined);

export default function InvoicesReportView() {
  return (
    <ReportFrame kind="invoices" subtitle="Status breakdown and monthly buckets.">
      {(report) => {
        const money = moneyOf(report);
        const invoices = section(report, 'invoices');
        const t = invoiceTotals(invoices);
        return (
          <div className="space-y-4">
            <section aria-label="Invoice figures" className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4">
              <FigureCard title="Invoices" value={t.count} hint="Total in range" />
              <FigureCard title="Combined Amount" value={money(t.amount)} hint="Sum of all statuses" />
              <FigureCard title="Overdue Count" value={t.overdueCount} hint="Past due invoices" />
              <FigureCard
                title="Overdue %"
                value={`${t.overduePct}%`}
                hint="Of total invoices"
                className={pctTone(t.overduePct)}
              />
            </section>
            <div className="grid gap-4 lg:grid-cols-2">
              <Panel title="Status Breakdown">
                <StatusList invoices={invoices} money={money} />
              </Panel>
              {Array.isArray(invoices?.monthly_last_12) && invoices.monthly_last_12.length > 0 && (
                <Panel title="Monthly Trend">
                  <MonthlyBars invoices={invoices} />
                </Panel>
              )}
            </div>
            {invoices?.overdue !== undefined && (
              <Panel title=" Overdue Invoices">
                <dl className="grid grid-cols-2 gap-2 text-sm">
                  <dt className="text-muted-foreground">Count</dt>
                  <dd>{t.overdueCount}</dd>
                  <dt className="text-muted-foreground">Amount</dt>
                  <dd>{money(t.overdueAmount)}</dd>
                </dl>
                <p className="mt-2 text-sm text-muted-foreground">
                  Follow up promptly to improve cash flow and reduce risk flags.
                </p>
              </Panel>
            )}
            <RiskFlagsCard report={report} />
          </div>
        );
      }}
    </ReportFrame>
  );
}
