import { useState } from 'react';
import { useAuth } from '@/core/auth/AuthState';
import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { useResource } from '@/core/lib/useResource';
import { Card, CardContent } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { AsOfControls } from './AsOfControls';
import { StatementActions } from './StatementActions';
import { asOfPreset, balanceSheetFigures, type Section } from './statementRules';
import { statementObject, statementsApi } from './statementsApi';

function SectionBlock({
  title,
  section,
  totalLabel,
  total,
  extra,
}: {
  title: string;
  section: Section;
  totalLabel: string;
  total: number;
  extra?: React.ReactNode;
}) {
  return (
    <section className="space-y-1">
      <h2 className="font-semibold">{title}</h2>
      <table className="w-full text-sm">
        <tbody>
          {section.lines.map((line) => (
            <tr key={line.id} className="border-b border-border">
              <td className="py-1 pl-4">{line.name}</td>
              <td className="py-1 text-right tabular-nums">{formatMoney(line.amount)}</td>
            </tr>
          ))}
          {extra}
          <tr className="font-semibold">
            <td className="py-1">{totalLabel}</td>
            <td className="py-1 text-right tabular-nums">{formatMoney(total)}</td>
          </tr>
        </tbody>
      </table>
    </section>
  );
}

export default function BalanceSheetView() {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [asOf, setAsOf] = useState(() => asOfPreset('month-end', new Date()));
  const [actionError, setActionError] = useState<string | null>(null);
  const sheet = useResource(
    portfolioId === undefined ? null : async () => statementObject(await statementsApi.getBalanceSheet(portfolioId, asOf)),
    [portfolioId, asOf],
    { errorMessage: 'Failed to load Balance Sheet' },
  );
  const [refreshed, setRefreshed] = useState(() => new Date());
  if (portfolioId === undefined) return null;
  const f = sheet.data ? balanceSheetFigures(sheet.data) : null;
  const error = sheet.error ?? actionError;

  return (
    <div className="space-y-4">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">Balance Sheet</h1>
          <p className="text-sm text-muted-foreground">As of {formatDate(asOf)}</p>
        </div>
        {f && !sheet.loading && !error ? (
          <span data-testid="balance-status" className={f.balanced ? 'text-green-700 dark:text-green-400' : 'text-destructive'}>
            {f.balanced ? 'Balanced' : 'Out of Balance'}
          </span>
        ) : null}
      </div>
      <AsOfControls
        value={asOf}
        onChange={setAsOf}
        onRefresh={() => {
          setActionError(null);
          setRefreshed(new Date());
          sheet.reload();
        }}
      />
      <StatementActions
        kind="balance-sheet"
        portfolioId={portfolioId}
        query={{ as_of_date: asOf }}
        fileName={`balance-sheet_${portfolioId}_${asOf}.pdf`}
        scope={`As of date: ${formatDate(asOf)}`}
        onError={setActionError}
      />
      <ErrorBanner message={error} />
      {error ? null : sheet.loading && !f ? (
        <p>Loading...</p>
      ) : !f ? (
        <p>No data yet.</p>
      ) : (
        <Card>
          <CardContent className="space-y-6 pt-6">
            <SectionBlock title="ASSETS" section={f.assets} totalLabel="Total Assets" total={f.assets.total} />
            <SectionBlock
              title="LIABILITIES"
              section={f.liabilities}
              totalLabel="Total Liabilities"
              total={f.liabilities.total}
            />
            <SectionBlock
              title="EQUITY"
              section={f.equity}
              totalLabel={f.showNetIncome ? 'Total Equity + Net Income' : 'Total Equity'}
              total={f.showNetIncome ? f.equityWithNetIncome : f.equity.total}
              extra={
                f.showNetIncome ? (
                  <tr className="border-b border-border">
                    <td className="py-1 pl-4">Net Income</td>
                    <td className="py-1 text-right tabular-nums">{formatMoney(f.netIncome)}</td>
                  </tr>
                ) : null
              }
            />
            <div className="space-y-1 border-t border-border pt-3 text-sm">
              <p>
                Assets must equal Liabilities + Equity{f.showNetIncome ? ' (+ Net Income)' : ''}.
                {f.balanced ? null : <span className="text-destructive"> Difference: {formatMoney(f.difference)}</span>}
              </p>
              <p className="flex flex-wrap gap-4">
                <span>Last refreshed: {refreshed.toLocaleTimeString('en-ZA')}</span>
                <span>Total Assets {formatMoney(f.assets.total)}</span>
                <span data-testid="liabilities-and-equity">
                  Liabilities + Equity{f.showNetIncome ? ' + NI' : ''} {formatMoney(f.liabilitiesAndEquity)}
                </span>
              </p>
            </div>
          </CardContent>
        </Card>
      )}
    </div>
  );
}
