// "Books closed up to": nothing dated on or before it is posted, changed or removed. Every member
// who sees the books reads it; only an owner moves it.
import { useEffect, useState } from 'react';
import { requireSuccess } from '@/core/api';
import { formatDate, formatDateTime } from '@/core/lib/dates';
import { invalidate, useEntity } from '@/core/lib/useEntity';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { ledgerApi, readClosing, readPeriodList, type BooksClosing } from './api';

export function BooksClosingCard() {
  const { portfolio, portfolioId, requireId } = usePortfolioScope();
  const isOwner = String(portfolio?.role ?? '').toLowerCase() === 'owner';
  const closing = useEntity(
    portfolioId === undefined ? null : ['books-closing', portfolioId],
    async () => readClosing(requireSuccess(await ledgerApi.closing(portfolioId!), 'Failed to load the closing date')),
    { errorMessage: 'Failed to load the closing date' },
  );
  const [date, setDate] = useState('');
  useEffect(() => setDate(closing.data?.closed_through ?? ''), [closing.data?.closed_through]);
  const saving = useMutation(
    async (next: string | null, current: BooksClosing) =>
      readClosing(
        requireSuccess(
          await ledgerApi.setClosing(requireId(), { closed_through: next, version: current.version }),
          'Failed to save the closing date',
        ),
      ),
    [],
    { errorMessage: 'Failed to save the closing date' },
  );

  const periods = useEntity(
    portfolioId === undefined ? null : ['books-closing', portfolioId, 'periods'],
    async () => readPeriodList(requireSuccess(await ledgerApi.financialPeriods(portfolioId!), 'Failed to load the years')),
    { errorMessage: 'Failed to load the financial years' },
  );
  // Years are closed oldest first: the earliest open one is the one offered.
  const nextToClose = (periods.data ?? []).find((p) => p.status !== 'closed');
  const [confirming, setConfirming] = useState(false);
  const closingYear = useMutation(
    async (year: number) => requireSuccess(await ledgerApi.closeYear(requireId(), year), 'Failed to close the year'),
    [],
    { errorMessage: 'Failed to close the year' },
  );
  const closeYear = async () => {
    if (!nextToClose) return;
    const result = await closingYear.run(nextToClose.year);
    if (!result.ok) return;
    setConfirming(false);
    invalidate(['books-closing']);
    invalidate(['ledger-transaction']);
  };

  const save = async (next: string | null) => {
    if (!closing.data) return;
    const result = await saving.run(next, closing.data);
    if (result.ok) invalidate(['books-closing']);
  };

  const current = closing.data?.closed_through ?? null;
  return (
    <Card>
      <CardHeader>
        <CardTitle>Books closed up to</CardTitle>
        <CardDescription>
          Nothing dated on or before this date can be posted, changed or removed — by hand, by an import or by a document.
        </CardDescription>
      </CardHeader>
      <CardContent className="space-y-3 text-sm">
        <p data-testid="books-closed-through">
          {current ? `Closed up to ${formatDate(current)}` : 'The books are open: no closing date is set.'}
          {closing.data?.updated_at ? (
            <span className="text-muted-foreground"> · changed {formatDateTime(closing.data.updated_at)}</span>
          ) : null}
        </p>
        {isOwner ? (
          <div className="flex flex-wrap items-end gap-2">
            <label className="text-sm">
              Closing date
              <Input type="date" value={date} onChange={(e) => setDate(e.target.value)} />
            </label>
            <Button
              onClick={() => void save(date || null)}
              disabled={saving.pending || !closing.data || date === (current ?? '')}
            >
              {saving.pending ? 'Saving' : 'Save closing date'}
            </Button>
            {current ? (
              <Button variant="outline" onClick={() => void save(null)} disabled={saving.pending}>
                Open the books
              </Button>
            ) : null}
          </div>
        ) : (
          <p className="text-muted-foreground">Only an owner can change this date.</p>
        )}
        <ErrorBanner message={saving.error ?? closing.error} />
        <div className="space-y-2 border-t border-border pt-3">
          <p className="font-medium">Close a financial year</p>
          <ul className="text-muted-foreground" data-testid="closed-years">
            {(periods.data ?? [])
              .filter((p) => p.status === 'closed')
              .map((p) => (
                <li key={p.year}>
                  FY{p.period_name} ({formatDate(p.start_date)} → {formatDate(p.end_date)}) is closed
                </li>
              ))}
          </ul>
          {nextToClose && isOwner ? (
            confirming ? (
              <div className="space-y-2">
                <p>
                  Closing FY{nextToClose.period_name} posts its result into retained earnings on{' '}
                  {formatDate(nextToClose.end_date)} and closes the books up to that day. It cannot be undone here.
                </p>
                <div className="flex gap-2">
                  <Button onClick={() => void closeYear()} disabled={closingYear.pending}>
                    {closingYear.pending ? 'Closing' : `Close FY${nextToClose.period_name} now`}
                  </Button>
                  <Button variant="outline" onClick={() => setConfirming(false)} disabled={closingYear.pending}>
                    Cancel
                  </Button>
                </div>
              </div>
            ) : (
              <Button variant="outline" onClick={() => setConfirming(true)}>
                Close FY{nextToClose.period_name}
              </Button>
            )
          ) : null}
          {!nextToClose && (periods.data ?? []).length === 0 ? (
            <p className="text-muted-foreground">No financial year is set up yet.</p>
          ) : null}
          <ErrorBanner message={closingYear.error ?? periods.error} />
        </div>
      </CardContent>
    </Card>
  );
}
