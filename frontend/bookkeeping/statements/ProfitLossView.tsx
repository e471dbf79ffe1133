import { useState } from 'react';
import { useAuth } from '@/core/auth/AuthState';
import { formatMoney, toAmount } from '@/core/lib/money';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, Input } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { ProfitLossTable } from './ProfitLossTable';
import { printsMonths } from './statementRules';
import { StatementActions } from './StatementActions';
import { PERIOD_PRESETS, periodRange, profitLossMatrix, type PeriodKey } from './statementRules';
import { statementObject, statementsApi } from './statementsApi';

const shortDate = (d: string) => new Date(`${d}T00:00:00`).toLocaleDateString('en-ZA', { day: 'numeric', month: 'short' });

export default function ProfitLossView() {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [preset, setPreset] = useState<PeriodKey>('this-month');
  const [custom, setCustom] = useState({ from: '', to: '' });
  const [monthly, setMonthly] = useState(false);
  const [actionError, setActionError] = useState<string | null>(null);
  const range = periodRange(preset, new Date(), custom);
  const report = useResource(
    portfolioId === undefined || !range
      ? null
      : async () => statementObject(await statementsApi.getProfitLoss(portfolioId, range.from, range.to)),
    [portfolioId, range?.from, range?.to],
    { errorMessage: 'Failed to load Profit & Loss data' },
  );
  if (portfolioId === undefined) return null;

  const presetLabel = PERIOD_PRESETS.find((p) => p.key === preset)?.label ?? '';
  const label =
    preset === 'custom'
      ? range
        ? `${shortDate(range.from)} - ${shortDate(range.to)}`
        : '—'
      : preset.startsWith('q')
        ? `${presetLabel} ${new Date().getFullYear()}`
        : presetLabel;
  const data = report.data;
  const matrix = data && Array.isArray(data.months) ? profitLossMatrix(data) : null;
  const error = report.error ?? actionError;
  const query = {
    ...(range ? { start_date: range.from, end_date: range.to } : {}),
    ...(monthly ? { breakdown: 'monthly', show: 'months' } : {}),
  };
  const fileName = `profit-loss_${portfolioId}_${range ? `${range.from}_${range.to}` : 'period'}${
    printsMonths(range, monthly) ? '_monthly' : ''
  }.pdf`;

  return (
    <div className="space-y-4">
      <div>
        <h1 className="text-2xl font-semibold">Profit &amp; Loss Statement</h1>
        <p className="text-sm text-muted-foreground">Period: {label}</p>
      </div>
      <div className="flex flex-wrap items-center gap-2 print:hidden">
        <label className="flex items-center gap-2 text-sm">
          Select period
          <Select className="w-44" value={preset} onChange={(e) => setPreset(e.target.value as PeriodKey)}>
            {PERIOD_PRESETS.map((p) => (
              <option key={p.key} value={p.key}>
                {p.label}
              </option>
            ))}
          </Select>
        </label>
        {preset === 'custom' ? (
          <>
            <label className="flex items-center gap-1 text-sm">
              From
              <Input
                type="date"
                className="w-40"
                value={custom.from}
                onChange={(e) => setCustom((c) => ({ ...c, from: e.target.value }))}
              />
            </label>
            <label className="flex items-center gap-1 text-sm">
              To
              <Input
                type="date"
                className="w-40"
                value={custom.to}
                onChange={(e) => setCustom((c) => ({ ...c, to: e.target.value }))}
              />
            </label>
            {range ? null : <span className="text-sm text-muted-foreground">Pick dates</span>}
          </>
        ) : null}
        <Button
          size="sm"
          variant="outline"
          onClick={() => {
            setActionError(null);
            report.reload();
          }}
        >
          Refresh
        </Button>
      </div>
      <StatementActions
        kind="profit-loss"
        portfolioId={portfolioId}
        query={query}
        fileName={fileName}
        scope={`Period: ${label}`}
        onError={setActionError}
        emailOptions={
          <label className="flex items-center gap-2 text-sm">
            <input type="checkbox" checked={monthly} onChange={(e) => setMonthly(e.target.checked)} />
            Monthly breakdown
          </label>
        }
      />
      <ErrorBanner message={error} />
      {error ? null : report.loading ? (
        <p>Loading...</p>
      ) : !data ? (
        <p>No data.</p>
      ) : matrix ? (
        <ProfitLossTable matrix={matrix} range={range} />
      ) : (
        <div className="grid gap-4 sm:grid-cols-3">
          {(['revenue', 'expenses', 'net_income'] as const).map((key) => (
            <Card key={key}>
              <CardContent className="pt-6">
                <p className="text-sm text-muted-foreground">
                  {{ revenue: 'Revenue', expenses: 'Expenses', net_income: 'Net Income' }[key]}
                </p>
                <p
                  className={`text-xl font-semibold ${key === 'net_income' && toAmount(data[key]) < 0 ? 'text-destructive' : ''}`}
                >
                  {formatMoney(data[key])}
                </p>
              </CardContent>
            </Card>
          ))}
        </div>
      )}
    </div>
  );
}
