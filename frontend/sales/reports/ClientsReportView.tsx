import { clientFigures, moneyOf, section, topClients } from '@/sales/documents/reportFigures';
import ReportFrame from './ReportFrame';
import { Bar, FigureCard, Panel, RiskFlagsCard } from './reportCards';

export default function ClientsReportView() {
  return (
    <ReportFrame kind="clients" subtitle="Top clients by revenue and activity.">
      {(report) => {
        const clients = section(report, 'clients');
        const c = clientFigures(clients);
        const top = topClients(clients);
        const money = moneyOf(report);
        return (
          <div className="space-y-4">
            <section aria-label="Client figures" className="grid gap-4 sm:grid-cols-3">
              <FigureCard title=" Clients" value={c.total} hint="Total active" />
              <FigureCard title="Overdue Clients" value={c.overdue} hint="Have overdue invoices" />
              <FigureCard title="Overdue %" value={`${c.overduePct}%`} hint="Of clients" />
            </section>
            <Panel title="Top Clients">
              {top.length === 0 ? (
                <p className="text-sm text-muted-foreground">No top client data available for this range.</p>
              ) : (
                <ul className="space-y-3" data-testid="top-clients">
                  {top.map((client) => (
                    <li key={client.name} className="space-y-1 text-sm">
                      <div className="flex justify-between gap-2">
                        <span>{client.name}</span>
                        <span>{money(client.revenue)}</span>
                      </div>
                      <Bar pct={client.share} label={`${client.name} ${client.share}% of the top`} />
                    </li>
                  ))}
                </ul>
              )}
            </Panel>
            <RiskFlagsCard report={report} />
          </div>
        );
      }}
    </ReportFrame>
  );
}
