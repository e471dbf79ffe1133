import { useAuth } from '@/core/auth/AuthState';
import { formatMoney } from '@/core/lib/money';
import { CardContent } from '@/core/ui';
import { AccountLink } from '../accounts/AccountLink';
import { AsOfStatementFrame } from './AsOfStatementFrame';
import { balanceSheetFigures, type Section } from './statementRules';
import { statementsApi } from './statementsApi';

function SectionBlock({
  title,
  section,
  totalLabel,
  total,
  extra,
  asOf,
}: {
  asOf: string;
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
              <td className="py-1 pl-4">
                <AccountLink id={line.id} to={asOf}>
                  {line.name}
                </AccountLink>
              </td>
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
  if (portfolioId === undefined) return null;

  return (
    <AsOfStatementFrame
      title="Balance Sheet"
      kind="balance-sheet"
      portfolioId={portfolioId}
      load={statementsApi.getBalanceSheet}
      errorMessage="Failed to load Balance Sheet"
      figures={balanceSheetFigures}
      statusTestId="balance-status"
    >
      {(f, { asOf, refreshed }) => (
        <CardContent className="space-y-6 pt-6">
          <SectionBlock asOf={asOf} title="ASSETS" section={f.assets} totalLabel="Total Assets" total={f.assets.total} />
          <SectionBlock
            asOf={asOf}
            title="LIABILITIES"
            section={f.liabilities}
            totalLabel="Total Liabilities"
            total={f.liabilities.total}
          />
          <SectionBlock
            asOf={asOf}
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
      )}
    </AsOfStatementFrame>
  );
}
