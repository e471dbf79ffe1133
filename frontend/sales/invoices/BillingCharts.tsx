import { Bar, BarChart, CartesianGrid, Cell, Legend, Pie, PieChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';
import { formatMoney, formatMoneyCompact } from '@/core/lib/money';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/core/ui';
import type { InvoiceSummary } from './api';

const PAID = '#16a34a';
const UNPAID = '#2563eb';
const OVERDUE = '#dc2626';
// Axis and legend text in the theme's own colours (the series colours are too light to read on white).
const TICK = { fill: 'rgb(var(--muted-foreground))' };
const legendText = (value: unknown) => <span className="text-foreground">{String(value)}</span>;

/** The year's paid/unpaid bars and the status ring, both over the whole portfolio. */
export default function BillingCharts({ summary }: { summary: InvoiceSummary }) {
  const money = (value: unknown) => formatMoney(value, summary.currency);
  const ring = [
    { name: 'Paid', value: summary.by_status.paid, color: PAID },
    { name: 'Unpaid', value: summary.by_status.unpaid, color: UNPAID },
    { name: 'Overdue', value: summary.by_status.overdue, color: OVERDUE },
  ];
  return (
    <div className="grid gap-4 lg:grid-cols-2">
      <Card>
        <CardHeader>
          <CardTitle>Current Year by Month: Paid vs Unpaid</CardTitle>
          <CardDescription>Total amounts per month</CardDescription>
        </CardHeader>
        <CardContent>
          <p className="mb-2 text-xs text-muted-foreground">This year’s invoice totals per month split by paid vs unpaid.</p>
          <div className="h-64" role="img" aria-label="Paid and unpaid invoice totals per month">
            <ResponsiveContainer width="100%" height="100%">
              <BarChart data={summary.by_month} accessibilityLayer={false}>
                <CartesianGrid strokeDasharray="3 3" />
                {/* Every month labelled; amounts shortened in a column wide enough for "R 1,2M". */}
                <XAxis dataKey="label" tick={TICK} interval={0} />
                <YAxis tick={TICK} width={72} tickFormatter={(value) => formatMoneyCompact(value, summary.currency)} />
                <Tooltip formatter={(value) => money(value)} />
                <Legend formatter={legendText} />
                <Bar dataKey="paid" name="Paid" fill={PAID} />
                <Bar dataKey="unpaid" name="Unpaid" fill={UNPAID} />
              </BarChart>
            </ResponsiveContainer>
          </div>
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Overdue vs Paid vs Unpaid</CardTitle>
          <CardDescription>By invoice amount</CardDescription>
        </CardHeader>
        <CardContent>
          <p className="mb-2 text-xs text-muted-foreground">Distribution of invoice amounts by status.</p>
          <div className="h-64" role="img" aria-label="Invoice amounts by status">
            <ResponsiveContainer width="100%" height="100%">
              <PieChart accessibilityLayer={false}>
                <Pie data={ring} dataKey="value" nameKey="name" innerRadius="55%" outerRadius="80%">
                  {ring.map((slice) => (
                    <Cell key={slice.name} fill={slice.color} />
                  ))}
                </Pie>
                <Tooltip formatter={(value) => money(value)} />
                <Legend formatter={legendText} />
              </PieChart>
            </ResponsiveContainer>
          </div>
          <ul className="mt-2 grid grid-cols-3 gap-2 text-sm" data-testid="status-figures">
            {ring.map((slice) => (
              <li key={slice.name}>
                <span className="text-muted-foreground">{slice.name}: </span>
                {money(slice.value)}
              </li>
            ))}
          </ul>
        </CardContent>
      </Card>
    </div>
  );
}
