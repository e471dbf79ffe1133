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
import { ledgerApi, readClosing, type BooksClosing } from './api';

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
      </CardContent>
    </Card>
  );
}
