import { useState, type ReactNode } from 'react';
import { FileDown, RefreshCw } from 'lucide-react';
import { publicAssetUrl, requireSuccess } from '@/core/api';
import { errorMessage } from '@/core/api/http';
import { useAuth } from '@/core/auth/AuthState';
import { todayLocal } from '@/core/lib/dates';
import { saveFile, toCsv } from '@/core/lib/files';
import type { Json } from '@/core/lib/reply';
import { toast } from '@/core/lib/toast';
import { useResource } from '@/core/lib/useResource';
import { Button } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { portfolioData } from '@/sales/documents/reportFigures';
import { periodQuery, readReport, reportLoaders, type ReportKind } from './api';
import { reportCsvRows } from './reportCsv';
import ReportRangeFilter, { type RangeChoice } from './ReportRangeFilter';

const TITLES: Record<ReportKind, string> = {
  revenue: 'Revenue Report',
  invoices: 'Invoices Report',
  clients: 'Clients Report',
  services: 'Services Report',
};

function ReportLogo({ path }: { path: string }) {
  const [failed, setFailed] = useState(false);
  const src = path.startsWith('/uploads/') ? publicAssetUrl(path) : path;
  if (failed || !src) return null;
  return (
    <img
      src={src}
      alt="Portfolio Logo"
      className="h-12 w-12 rounded border border-border object-contain"
      onError={() => setFailed(true)}
    />
  );
}

/** Header, period choice, loading and failure states and the PDF export shared by the four report views. */
export default function ReportFrame({
  kind,
  subtitle,
  children,
}: {
  kind: ReportKind;
  subtitle: string;
  children: (report: Json) => ReactNode;
}) {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [range, setRange] = useState<RangeChoice>({ preset: 'last_30d', from: '', to: '' });
  const [exporting, setExporting] = useState(false);
  const failure = `Failed to load ${kind} report`;
  const report = useResource(
    portfolioId === undefined
      ? null
      : async () =>
          readReport(
            requireSuccess(await reportLoaders[kind](portfolioId, periodQuery(range.preset, range.from, range.to)), failure),
          ),
    [portfolioId, kind, range.preset, range.from, range.to],
    { errorMessage: failure },
  );
  const data = report.data;
  const logoPath = data ? portfolioData(data).logo_url : undefined;
  const title = TITLES[kind];

  const exportPdf = async () => {
    if (!data) return;
    setExporting(true);
    try {
      const { generateBusinessReportDocument } = await import('@/sales/documents/BusinessReportDocument');
      await generateBusinessReportDocument({
        title,
        report: data,
        logoPath: typeof logoPath === 'string' ? logoPath : null,
        fileName: `${kind}-report-${todayLocal()}.pdf`,
      });
    } catch (caught) {
      toast({ title: 'Failed to export PDF', description: errorMessage(caught, ''), variant: 'destructive' });
    } finally {
      setExporting(false);
    }
  };

  return (
    <div className="space-y-6">
      <header className="flex flex-wrap items-center gap-4">
        {typeof logoPath === 'string' && logoPath && <ReportLogo path={logoPath} />}
        <div className="flex-1">
          <h1 className="text-2xl font-bold">{title}</h1>
          <p className="text-muted-foreground">{subtitle}</p>
        </div>
        <Button variant="outline" disabled={report.loading || !data || exporting} onClick={() => void exportPdf()}>
          <FileDown className="h-4 w-4" aria-hidden="true" /> Export PDF
        </Button>
        <Button
          variant="outline"
          disabled={report.loading || !data}
          onClick={() => data && saveFile(`${kind}-report-${todayLocal()}.csv`, toCsv(reportCsvRows(data)))}
        >
          <FileDown className="h-4 w-4" aria-hidden="true" /> Export CSV
        </Button>
        <Button variant="outline" onClick={report.reload} disabled={report.loading}>
          <RefreshCw className="h-4 w-4" aria-hidden="true" /> Refresh
        </Button>
      </header>
      <ReportRangeFilter value={range} onChange={setRange} />
      {report.loading ? (
        <p role="status" className="text-muted-foreground">{` Loading ${kind} data...`}</p>
      ) : report.error ? (
        <ErrorBanner message={report.error} />
      ) : (
        data && children(data)
      )}
    </div>
  );
}
