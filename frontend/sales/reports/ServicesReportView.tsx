import type { ReactNode } from 'react';
import { formatDate } from '@/core/lib/dates';
import { isObject, type Json } from '@/core/lib/reply';
import { TableHead } from '@/core/ui';
import {
  clientFigures,
  invoiceTotals,
  moneyOf,
  plainNumber,
  portfolioData,
  section,
  serviceList,
  serviceRow,
  serviceTotal,
  topServices,
} from '@/sales/documents/reportFigures';
import ReportFrame from './ReportFrame';
import { Bar, FigureCard, Panel, RiskFlagsCard } from './reportCards';

function Facts({ rows }: { rows: [string, ReactNode][] }) {
  return (
    <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 text-sm">
      {rows.map(([label, value]) => (
        <div key={label} className="contents">
          <dt className="text-muted-foreground">{label}</dt>
          <dd>{value}</dd>
        </div>
      ))}
    </dl>
  );
}

const text = (value: unknown) => (value === undefined || value === null || value === '' ? '—' : String(value));
const moduleState = (part: Json | undefined) => (part?.enabled === false ? 'Disabled' : 'Enabled');

function ServicesBody({ report }: { report: Json }) {
  const basics = portfolioData(report);
  const money = moneyOf(report);
  const team = section(report, 'team');
  const period = section(report, 'date_filter');
  const services = section(report, 'services');
  const projects = section(report, 'projects');
  const employees = section(report, 'employees');
  const revenue = section(report, 'revenue');
  const c = clientFigures(section(report, 'clients'));
  const inv = invoiceTotals(section(report, 'invoices'));
  const rows = serviceList(services);
  const top = topServices(services);
  const byRole = isObject(team?.by_role) ? Object.entries(team.by_role) : [];
  const firstProjectStatus = isObject(projects?.by_status) ? Object.entries(projects.by_status)[0] : undefined;

  return (
    <div className="space-y-4">
      <div className="grid gap-4 lg:grid-cols-3">
        {basics.id !== undefined && basics.id !== null && (
          <Panel title=" Portfolio Overview">
            <Facts
              rows={[
                ['Name:', text(basics.name)],
                ['Trading:', text(basics.trading_name)],
                ['Industry:', text(basics.industry)],
                ['Type:', text(basics.company_type).replace(/_/g, ' ')],
                ['Status:', text(basics.status)],
                ['Currency:', text(basics.currency)],
                ['Timezone:', text(basics.timezone)],
                ['Created:', formatDate(basics.created_at)],
              ]}
            />
          </Panel>
        )}
        <Panel title=" Team">
          <Facts
            rows={[
              ['Total Members:', plainNumber(team?.total_members)],
              ...byRole.map(([role, n]): [string, ReactNode] => [`${role}:`, plainNumber(n)]),
            ]}
          />
        </Panel>
        {period && Boolean(period.start) && (
          <Panel title=" Report Period">
            <Facts
              rows={[
                ['Preset:', text(period.preset ?? 'custom')],
                ['Start:', text(period.start)],
                ['End:', text(period.end)],
              ]}
            />
          </Panel>
        )}
      </div>
      <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4">
        <Panel title=" Clients">
          <Facts
            rows={[
              ['Total:', c.total],
              ['Overdue:', c.overdue],
            ]}
          />
        </Panel>
        <Panel title=" Invoices">
          <Facts
            rows={[
              ['Total:', inv.count],
              ['Overdue:', inv.overdueCount],
            ]}
          />
        </Panel>
        <Panel title=" Revenue">
          <Facts
            rows={[
              ['Billed:', money(revenue?.total_billed)],
              ['Outstanding:', money(revenue?.outstanding)],
            ]}
          />
        </Panel>
        <Panel title=" Projects">
          <Facts
            rows={[
              ['Total:', plainNumber(projects?.total_projects)],
              ...(firstProjectStatus
                ? [[`${firstProjectStatus[0]}:`, plainNumber(firstProjectStatus[1])] as [string, ReactNode]]
                : []),
            ]}
          />
        </Panel>
      </div>
      <div className="grid gap-4 sm:grid-cols-2">
        <FigureCard title=" Services" value={serviceTotal(services) ?? 0} hint="Total defined" />
        <FigureCard title="Module Status" value={moduleState(services)} hint="Availability" />
      </div>
      {services?.enabled === false && (
        <Panel title=" Services Module Disabled">
          <p className="text-sm text-muted-foreground">
            Enable services in portfolio settings to start tracking service performance.
          </p>
        </Panel>
      )}
      {rows ? (
        <Panel title={` Services (${rows.length})`}>
          <div className="overflow-x-auto">
            <table className="w-full text-sm" data-testid="services-table">
              <TableHead columns={['Service Name', 'Category', 'Rate', 'Unit', 'Status']} cellClassName="p-2" />
              <tbody>
                {rows
                  .map((row) => serviceRow(row, money))
                  .map((s, i) => (
                    <tr key={`${s.name}-${i}`} className="border-t border-border">
                      <td className="p-2">{s.name}</td>
                      <td className="p-2">{s.category}</td>
                      <td className="p-2 text-right">{s.rate}</td>
                      <td className="p-2">{s.unit}</td>
                      <td className="p-2">{s.status}</td>
                    </tr>
                  ))}
              </tbody>
            </table>
          </div>
        </Panel>
      ) : top.length > 0 ? (
        <Panel title="Top Services">
          <ul className="space-y-3">
            {top.map((s) => (
              <li key={s.name} className="space-y-1 text-sm">
                <div className="flex justify-between">
                  <span>{s.name}</span>
                  <span>{money(s.value)}</span>
                </div>
                <Bar pct={s.share} label={`${s.name} ${s.share}% of the top`} />
              </li>
            ))}
          </ul>
        </Panel>
      ) : (
        <Panel title="Services">
          <p className="text-sm text-muted-foreground">No service data available for this range.</p>
        </Panel>
      )}
      <div className="grid gap-4 sm:grid-cols-3">
        <Panel title=" Employees">
          <Facts
            rows={[
              ['Module:', moduleState(employees)],
              ...(employees?.total_employees !== undefined
                ? [['Count:', plainNumber(employees.total_employees)] as [string, ReactNode]]
                : []),
            ]}
          />
        </Panel>
        <Panel title="Bookkeeping">
          <Facts rows={[['Module:', moduleState(section(report, 'bookkeeping_summary'))]]} />
        </Panel>
        <Panel title="Notifications">
          <Facts rows={[['Module:', moduleState(section(report, 'notifications'))]]} />
        </Panel>
      </div>
      <RiskFlagsCard report={report} />
    </div>
  );
}

export default function ServicesReportView() {
  return (
    <ReportFrame kind="services" subtitle="Top services by usage & revenue.">
      {(report) => <ServicesBody report={report} />}
    </ReportFrame>
  );
}
