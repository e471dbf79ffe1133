import { useState, type ReactNode } from 'react';
import { formatDate } from '@/core/lib/dates';
import { useResource } from '@/core/lib/useResource';
import { Card } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { AsOfControls } from './AsOfControls';
import { StatementActions } from './StatementActions';
import { asOfPreset } from './statementRules';
import { statementObject, type StatementKind } from './statementsApi';

type Id = string | number;

interface Props<F extends { balanced: boolean }> {
  title: string;
  kind: StatementKind;
  portfolioId: Id;
  load: (portfolioId: Id, asOf: string) => Promise<unknown>;
  errorMessage: string;
  /** Turns the loaded statement into the figures the body shows. */
  figures: (statement: Record<string, unknown>) => F;
  statusTestId: string;
  /** Shown beside the balance status (the currency). */
  badge?: ReactNode;
  children: (figures: F, view: { asOf: string; refreshed: Date }) => ReactNode;
}

/**
 * A statement as of one date: its heading and balance status, the date picker, the PDF and
 * e-mail actions, and the loading, empty and failed states around the body the view draws.
 */
export function AsOfStatementFrame<F extends { balanced: boolean }>({
  title,
  kind,
  portfolioId,
  load,
  errorMessage,
  figures,
  statusTestId,
  badge,
  children,
}: Props<F>) {
  const [asOf, setAsOf] = useState(() => asOfPreset('month-end', new Date()));
  const [actionError, setActionError] = useState<string | null>(null);
  const [refreshed, setRefreshed] = useState(() => new Date());
  const statement = useResource(async () => statementObject(await load(portfolioId, asOf)), [portfolioId, asOf], {
    errorMessage,
  });
  const f = statement.data ? figures(statement.data) : null;
  const error = statement.error ?? actionError;
  const status =
    f && !statement.loading && !error ? (
      <span data-testid={statusTestId} className={f.balanced ? 'text-green-700 dark:text-green-400' : 'text-destructive'}>
        {f.balanced ? 'Balanced' : 'Out of Balance'}
      </span>
    ) : null;

  return (
    <div className="space-y-4">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">{title}</h1>
          <p className="text-sm text-muted-foreground">As of {formatDate(asOf)}</p>
        </div>
        {badge ? (
          <div className="flex items-center gap-3">
            {badge}
            {status}
          </div>
        ) : (
          status
        )}
      </div>
      <AsOfControls
        value={asOf}
        onChange={setAsOf}
        onRefresh={() => {
          setActionError(null);
          setRefreshed(new Date());
          statement.reload();
        }}
      />
      <StatementActions
        kind={kind}
        portfolioId={portfolioId}
        query={{ as_of_date: asOf }}
        fileName={`${kind}_${portfolioId}_${asOf}.pdf`}
        scope={`As of date: ${formatDate(asOf)}`}
        onError={setActionError}
      />
      <ErrorBanner message={error} />
      {error ? null : statement.loading && !f ? (
        <p>Loading...</p>
      ) : !f ? (
        <p>No data yet.</p>
      ) : (
        <Card>{children(f, { asOf, refreshed })}</Card>
      )}
    </div>
  );
}
