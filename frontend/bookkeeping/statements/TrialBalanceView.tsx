import { useAuth } from '@/core/auth/AuthState';
import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { CardContent } from '@/core/ui';
import { AccountLink } from '../accounts/AccountLink';
import { AsOfStatementFrame } from './AsOfStatementFrame';
import { trialBalanceFigures } from './statementRules';
import { statementsApi } from './statementsApi';

export default function TrialBalanceView() {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const currency = String((currentPortfolio as { currency?: string } | null)?.currency || 'ZAR');
  if (portfolioId === undefined) return null;
  const money = (v: number) => (Math.abs(v) < 0.0001 ? '' : formatMoney(v, currency));

  return (
    <AsOfStatementFrame
      title="Trial Balance"
      kind="trial-balance"
      portfolioId={portfolioId}
      load={statementsApi.getTrialBalance}
      errorMessage="Failed to load Trial Balance"
      figures={trialBalanceFigures}
      statusTestId="trial-status"
      badge={<span className="rounded border border-border px-2 py-0.5 text-xs">{currency}</span>}
    >
      {(t, { asOf, refreshed }) => {
        const showDifference = Math.abs(t.difference) >= 0.01;
        return (
          <CardContent className="pt-6">
            <table className="w-full text-sm">
              <thead>
                <tr className="border-b border-border text-left">
                  <th className="py-2">Account</th>
                  <th className="py-2 text-right">Debit ({currency})</th>
                  <th className="py-2 text-right">Credit ({currency})</th>
                </tr>
              </thead>
              <tbody>
                {t.rows.map((r) => (
                  <tr key={r.id} className="border-b border-border" data-testid="trial-row">
                    <td className="py-1">
                      <AccountLink id={r.id} to={asOf}>
                        {r.name}
                      </AccountLink>
                    </td>
                    <td className="py-1 text-right tabular-nums">{money(r.debit)}</td>
                    <td className="py-1 text-right tabular-nums">{money(r.credit)}</td>
                  </tr>
                ))}
              </tbody>
              <tfoot>
                <tr className="font-semibold">
                  <td className="py-2">Totals</td>
                  <td className="py-2 text-right tabular-nums" data-testid="trial-debits">
                    {formatMoney(t.debit, currency)}
                  </td>
                  <td className="py-2 text-right tabular-nums" data-testid="trial-credits">
                    {formatMoney(t.credit, currency)}
                  </td>
                </tr>
                {showDifference ? (
                  <tr>
                    <td colSpan={3} className="py-1 text-destructive">
                      Difference: {formatMoney(t.difference, currency)} (Debits - Credits)
                    </td>
                  </tr>
                ) : null}
                <tr>
                  <td colSpan={3} className="py-1">
                    {t.balanced ? 'Balanced (Debits = Credits)' : 'Out of Balance'} — As of {formatDate(asOf)}
                  </td>
                </tr>
              </tfoot>
            </table>
            <p className="mt-3 flex flex-wrap gap-3 text-xs text-muted-foreground">
              <span>Totals:</span>
              <span>Debit {formatMoney(t.debit, currency)}</span>
              <span>Credit {formatMoney(t.credit, currency)}</span>
              {showDifference ? <span>Δ {formatMoney(t.difference, currency)}</span> : null}
              <span>Last refreshed: {refreshed.toLocaleTimeString('en-ZA')}</span>
            </p>
          </CardContent>
        );
      }}
    </AsOfStatementFrame>
  );
}
