import { useState } from 'react';
import { errorMessage, http } from '@/core/api';
import { saveFile } from '@/core/lib/files';
import { formatMoney } from '@/core/lib/money';
import { useEntity } from '@/core/lib/useEntity';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { toast } from '@/core/lib/toast';
import { Button, Card, CardContent, CardHeader, CardTitle, Field, Input } from '@/core/ui';
import { DataTable, type DataColumn } from '@/core/ui/DataTable';
import { Select } from '@/core/ui/Select';
import { timeApi, type ReportGroup, type TimeReport } from '../timeApi';

type Row = TimeReport['rows'][number];

/**
 * Booked time by project, client or member over a period: billed amounts, the actual value (billed
 * time as billed, unbilled time at its rate) and the share of each project's budget it uses.
 */
export default function TimeReportCard() {
  const { portfolioId, requireId } = usePortfolioScope();
  const [group, setGroup] = useState<ReportGroup>('project');
  const [from, setFrom] = useState('');
  const [to, setTo] = useState('');
  const report = useEntity(
    portfolioId === undefined ? null : ['time', portfolioId, 'report', group, from, to],
    () => timeApi.report(requireId(), group, from || undefined, to || undefined),
    { errorMessage: 'Failed to load the time report' },
  );
  const download = async (format: 'csv' | 'pdf') => {
    try {
      const blob = await http.download(timeApi.reportFilePath(requireId(), format, group, from || undefined, to || undefined));
      saveFile(`time-by-${group}.${format}`, blob);
    } catch (error) {
      toast({ title: 'Failed to download the report', description: errorMessage(error, ''), variant: 'destructive' });
    }
  };
  const columns: DataColumn<Row>[] = [
    { header: 'Name', cell: (r: Row) => r.name, sortValue: (r: Row) => r.name, kind: 'text' },
    { header: 'Hours', cell: (r: Row) => r.hours, sortValue: (r: Row) => Number(r.hours), kind: 'amount' },
    { header: 'Unbilled hours', cell: (r: Row) => r.unbilled_hours, kind: 'amount' },
    { header: 'Billed', cell: (r: Row) => formatMoney(r.billed_amount), kind: 'amount' },
    { header: 'Actual', cell: (r: Row) => formatMoney(r.actual_amount), kind: 'amount' },
    { header: 'Budget', cell: (r: Row) => (r.budget === null ? '—' : formatMoney(r.budget)), kind: 'amount' },
    {
      header: 'Budget used',
      cell: (r: Row) => (r.budget_used_percent === null ? '—' : `${r.budget_used_percent}%`),
      className: 'text-right',
    },
  ];
  return (
    <Card>
      <CardHeader className="flex flex-row flex-wrap items-end justify-between gap-3">
        <CardTitle>Time report</CardTitle>
        <div className="flex flex-wrap items-end gap-2">
          <Field label="By" htmlFor="report-group">
            <Select id="report-group" value={group} onChange={(e) => setGroup(e.target.value as ReportGroup)}>
              <option value="project">Project</option>
              <option value="client">Client</option>
              <option value="employee">Employee</option>
            </Select>
          </Field>
          <Field label="From" htmlFor="report-from">
            <Input id="report-from" type="date" value={from} onChange={(e) => setFrom(e.target.value)} />
          </Field>
          <Field label="To" htmlFor="report-to">
            <Input id="report-to" type="date" value={to} onChange={(e) => setTo(e.target.value)} />
          </Field>
          <Button variant="outline" onClick={() => void download('csv')}>
            Download CSV
          </Button>
          <Button variant="outline" onClick={() => void download('pdf')}>
            Download PDF
          </Button>
        </div>
      </CardHeader>
      <CardContent>
        <DataTable
          label="Booked time report"
          columns={columns}
          rows={report.data?.rows ?? []}
          rowKey={(r) => `${r.key ?? 'none'}-${r.name}`}
          loading={report.loading}
          error={report.error}
          empty="No time booked in this period"
        />
        {report.data ? (
          <p className="mt-2 text-sm text-muted-foreground">
            Total {report.data.total_hours} hours, billed {formatMoney(report.data.total_billed)}, actual{' '}
            {formatMoney(report.data.total_actual)}
          </p>
        ) : null}
      </CardContent>
    </Card>
  );
}
