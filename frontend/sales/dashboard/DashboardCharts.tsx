import { Bar, BarChart, CartesianGrid, Cell, Legend, Pie, PieChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';
import { getPath, type Json } from '@/core/lib/reply';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/core/ui';
import { chartPoints, compactTick, dashMoney, hasTarget, invoiceAmounts, invoiceCounts } from './dashboardRules';

const PAID = '#16a34a';
const PENDING = '#2563eb';
const OVERDUE = '#dc2626';
const TICK = { fill: 'rgb(var(--muted-foreground))' };
const legendText = (value: unknown) => <span className="text-foreground">{String(value)}</span>;

function Figure({ label, value }: { label: string; value: string }) {
  return (
    <div>
      <p className="text-xs text-muted-foreground">{label}</p>
      <p className="font-semibold">{value}</p>
    </div>
  );
}

/** The revenue trend and the invoice mix. */
export default function DashboardCharts({ overview: o }: { overview: Json }) {
  const points = chartPoints(o);
  const target = hasTarget(points);
  const counts = invoiceCounts(o);
  const amounts = invoiceAmounts(o);
  const countBars = [
    { name: 'Paid', value: counts.paid, color: PAID },
    { name: 'Pending', value: counts.pending, color: PENDING },
    { name: 'Overdue', value: counts.overdue, color: OVERDUE },
  ];
  const ring = [
    { name: 'Paid', value: amounts.paid, color: PAID },
    { name: 'Pending', value: amounts.pending, color: PENDING },
    { name: 'Overdue', value: amounts.overdue, color: OVERDUE },
  ].filter((slice) => slice.value > 0);
  return (
    <div className="grid gap-4 lg:grid-cols-2">
      <Card>
        <CardHeader>
          <CardTitle>Revenue Trend</CardTitle>
          <CardDescription>{target ? 'Monthly performance vs target' : 'Monthly revenue'}</CardDescription>
        </CardHeader>
        <CardContent className="space-y-4">
          <div className="grid grid-cols-4 gap-2" data-testid="revenue-figures">
            <Figure label="Today" value={dashMoney(getPath(o, 'revenue.today'))} />
            <Figure label="This Month" value={dashMoney(getPath(o, 'revenue.this_month'))} />
            <Figure label="This Year" value={dashMoney(getPath(o, 'revenue.this_year'))} />
            <Figure label="All Time" value={dashMoney(getPath(o, 'revenue.all_time'))} />
          </div>
          <div className="h-64" role="img" aria-label="Revenue per month">
            <ResponsiveContainer width="100%" height="100%">
              <BarChart data={points} accessibilityLayer={false}>
                <CartesianGrid strokeDasharray="3 3" />
                <XAxis dataKey="label" tick={TICK} angle={-35} textAnchor="end" height={50} interval={0} />
                <YAxis tick={TICK} tickFormatter={compactTick} />
                <Tooltip formatter={(value) => dashMoney(value)} />
                <Bar dataKey="revenue" name="Revenue" fill={PAID} />
                {target && <Bar dataKey="target" name="Target" fill="#94a3b8" />}
              </BarChart>
            </ResponsiveContainer>
          </div>
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Invoices</CardTitle>
          <CardDescription>Status &amp; recent volume</CardDescription>
        </CardHeader>
        <CardContent className="space-y-4">
          <div className="grid grid-cols-3 gap-2" data-testid="invoice-figures">
            <Figure label="Billed" value={dashMoney(getPath(o, 'financials.billed_total'))} />
            <Figure label="Paid" value={dashMoney(getPath(o, 'financials.paid_total'))} />
            <Figure label="Outstanding" value={dashMoney(getPath(o, 'financials.outstanding_total'))} />
          </div>
          <p className="flex gap-4 text-sm" data-testid="invoice-counts">
            <span>{`Paid: ${counts.paid}`}</span>
            <span>{`Pending: ${counts.pending}`}</span>
            <span>{`Overdue: ${counts.overdue}`}</span>
          </p>
          <div className="grid gap-4 sm:grid-cols-2">
            <div className="h-48" role="img" aria-label="Invoice counts by status">
              <ResponsiveContainer width="100%" height="100%">
                <BarChart data={countBars} accessibilityLayer={false}>
                  <XAxis dataKey="name" tick={TICK} />
                  <YAxis tick={TICK} allowDecimals={false} />
                  <Tooltip />
                  <Bar dataKey="value" name="Invoices">
                    {countBars.map((bar) => (
                      <Cell key={bar.name} fill={bar.color} />
                    ))}
                  </Bar>
                </BarChart>
              </ResponsiveContainer>
            </div>
            <div className="relative h-48" role="img" aria-label={`${amounts.paidShare}% of invoice amounts paid`}>
              <ResponsiveContainer width="100%" height="100%">
                <PieChart accessibilityLayer={false}>
                  <Pie data={ring} dataKey="value" nameKey="name" innerRadius="55%" outerRadius="80%">
                    {ring.map((slice) => (
                      <Cell key={slice.name} fill={slice.color} />
                    ))}
                  </Pie>
                  <Tooltip formatter={(value) => dashMoney(value)} />
                  <Legend formatter={legendText} />
                </PieChart>
              </ResponsiveContainer>
              <div className="pointer-events-none absolute inset-x-0 top-[38%] text-center" data-testid="paid-share">
                <p className="text-lg font-semibold">{`${amounts.paidShare}%`}</p>
                <p className="text-xs text-muted-foreground">Paid</p>
              </div>
            </div>
          </div>
          <p className="flex flex-wrap gap-2 text-xs" data-testid="invoice-badges">
            <span className="rounded bg-success/15 px-2 py-0.5">{`Paid ${dashMoney(amounts.paid)}`}</span>
            <span className="rounded bg-primary/15 px-2 py-0.5">{`Pending ${dashMoney(amounts.pending)}`}</span>
            <span className="rounded bg-destructive/15 px-2 py-0.5">{`Overdue ${dashMoney(amounts.overdue)}`}</span>
          </p>
        </CardContent>
      </Card>
    </div>
  );
}
