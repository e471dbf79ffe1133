import { useState } from 'react';
import { formatMoney } from '@/core/lib/money';
import { requireSuccess } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { isObject, type Json } from '@/core/lib/reply';
import { useResource } from '@/core/lib/useResource';
import { Button, Input, Label, TableHead } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { reportsApi } from './api';
import { FigureCard, Panel } from './reportCards';
import { taxFigures, yearBounds } from './taxRules';

const FAILED = 'Failed to load tax report';

export default function TaxReportView() {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [dates, setDates] = useState(yearBounds);
  const [applied, setApplied] = useState(dates);
  const result = useResource<Json | null>(
    portfolioId === undefined
      ? null
      : async () => {
          const reply = requireSuccess(await reportsApi.taxReport(portfolioId, applied.start, applied.end), FAILED);
          return isObject(reply) && isObject(reply.data) ? reply.data : null;
        },
    [portfolioId, applied],
    { errorMessage: FAILED },
  );
  const settings = isObject(currentPortfolio?.settings) ? currentPortfolio.settings : {};
  const currency = String(currentPortfolio?.currency || settings.currency || 'ZAR');
  const money = (amount: number) => formatMoney(amount, currency);
  const data = result.data;
  const figures = data ? taxFigures(data) : undefined;
  const apply = () => (applied.start === dates.start && applied.end === dates.end ? result.reload() : setApplied(dates));

  return (
    <div className="space-y-6">
      <header className="flex flex-wrap items-center gap-4">
        <div className="flex-1">
          <h1 className="text-2xl font-bold">Tax Reports</h1>
          <p className="text-muted-foreground">View tax paid vs due over a date range</p>
        </div>
        <Button variant="outline" onClick={apply} disabled={result.loading}>
          {result.loading ? 'Loading…' : 'Refresh'}
        </Button>
      </header>
      <div className="flex flex-wrap items-end gap-2">
        <div className="flex flex-col gap-1">
          <Label htmlFor="tax-start">Start Date</Label>
          <Input
            id="tax-start"
            type="date"
            value={dates.start}
            onChange={(e) => setDates((d) => ({ ...d, start: e.target.value }))}
          />
        </div>
        <div className="flex flex-col gap-1">
          <Label htmlFor="tax-end">End Date</Label>
          <Input id="tax-end" type="date" value={dates.end} onChange={(e) => setDates((d) => ({ ...d, end: e.target.value }))} />
        </div>
        <Button onClick={apply} disabled={result.loading}>
          Apply
        </Button>
      </div>
      {result.error && <ErrorBanner message={FAILED} />}
      {!result.loading && !result.error && data === null && <p className="text-muted-foreground">No data returned from API</p>}
      {figures && (
        <>
          <section aria-label="Tax figures" className="grid gap-4 sm:grid-cols-3">
            <FigureCard title="Total Tax" value={money(figures.tax)} hint="" />
            <FigureCard title="Total Subtotal" value={money(figures.subtotal)} hint="" />
            <FigureCard title="Invoices" value={figures.count} hint="" />
          </section>
          <Panel title="By Status">
            <table className="w-full text-sm" data-testid="tax-by-status">
              <TableHead columns={['Status', 'Count', 'Subtotal', 'Tax']} cellClassName="p-2" />
              <tbody>
                {figures.byStatus.map((row) => (
                  <tr key={row.label} className="border-t border-border">
                    <td className="p-2">{row.label}</td>
                    <td className="p-2">{result.loading ? 'Loading…' : row.count}</td>
                    <td className="p-2">{money(row.subtotal)}</td>
                    <td className="p-2">{money(row.tax)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </Panel>
          {figures.items.length > 0 && (
            <Panel title="Invoices">
              <div className="overflow-x-auto">
                <table className="w-full text-sm" data-testid="tax-items">
                  <TableHead columns={['Invoice', 'Client', 'Date', 'Subtotal', 'Tax']} cellClassName="p-2" />
                  <tbody>
                    {figures.items.map((item, i) => (
                      <tr key={`${item.invoice}-${i}`} className="border-t border-border">
                        <td className="p-2">{item.invoice}</td>
                        <td className="p-2">{item.client}</td>
                        <td className="p-2">{item.date}</td>
                        <td className="p-2">{money(item.subtotal)}</td>
                        <td className="p-2">{money(item.tax)}</td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              </div>
            </Panel>
          )}
        </>
      )}
    </div>
  );
}
