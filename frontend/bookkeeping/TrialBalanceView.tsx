import { useState } from 'react';
import { useAuth } from '@/core/auth/AuthState';
import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { useResource } from '@/core/lib/useResource';
import { Card, CardContent } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { AsOfControls } from './AsOfControls';
import { StatementActions } from './StatementActions';
import { asOfPreset, trialBalanceFigures } from './statementRules';
import { statementObject, statementsApi } from './statementsApi';

export default function TrialBalanceView() {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const currency = String((currentPortfolio as { currency?: string } | null)?.currency || 'ZAR');
  const [asOf, setAsOf] = useState(() => asOfPreset('month-end', new Date()));
  const [actionError, setActionError] = useState<string | null>(null);
  const [refreshed, setRefreshed] = useState(() => new Date());
  const balance = useResource(
    portfolioId === undefined ? null : async () => statementObject(await statementsApi.getTrialBalance(portfolioId, asOf)),
    [portfolioId, asOf],
    { errorMessage: 'Failed to load Trial Balance' },
  );
  if (portfolioId === undefined) return null;
  const t = balance.data ? trialBalanceFigures(balance.data) : null;
  const error = balance.error ?? actionError;
  const money = (v: number) => (Math.abs(v) < 0.0001 ? '' : formatMoney(v, currency));
  const showDifference = t !== null && Math.abs(t.difference) >= 0.01;

  return (
    <div className="space-y-4">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">Trial Balance</h1>
          <p className="text-sm text-muted-foreground">As of {formatDate(asOf)}</p>
        </div>
        <div className="flex items-center gap-3">
          <span className="rounded border border-border px-2 py-0.5 text-xs">{currency}</span>
          {t && !balance.loading && !error ? (
            <span data-testid="trial-status" className={t.balanced ? 'text-green-700 dark:text-green-400' : 'text-destructive'}>
              {t.balanced ? 'Balanced' : 'Out of Balance'}
            </span>
          ) : null}
        </div>
      </div>
      <AsOfControls
        value={asOf}
        onChange={setAsOf}
        onRefresh={() => {
          setActionError(null);
          setRefreshed(new Date());
          balance.reload();
        }}
      />
      <StatementActions
        kind="trial-balance"
        portfolioId={portfolioId}
        query={{ as_of_date: asOf }}
        fileName={`trial-balance_${portfolioId}_${asOf}.pdf`}
        scope={`As of date: ${formatDate(asOf)}`}
        onError={setActionError}
      />
      <ErrorBanner message={error} />
      {error ? null : balance.loading && !t ? (
        <p>Loading...</p>
      ) : !t ? (
        <p>No data yet.</p>
      ) : (
        <Card>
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
                    <td className="py-1">{r.name}</td>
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
        </Card>
      )}
    </div>
  );
}
