import type { ReactNode } from 'react';
import { Badge } from '@/core/ui/Feedback';
import { Button, TableHead } from '@/core/ui';
import { badgeTone } from './detailsRules';

/** A table of one tab: its loading, error and empty lines, rows, and (when paged) the pager. */
export function DetailsTable({
  columns,
  rows,
  loading,
  loadingText,
  error,
  emptyText,
  pager,
}: {
  columns: string[];
  rows: ReactNode[];
  loading?: boolean;
  loadingText?: string;
  error?: string | null;
  emptyText: string;
  pager?: { page: number; pages: number; onPage: (page: number) => void };
}) {
  const line = (text: string, className = 'text-muted-foreground') => (
    <tr>
      <td colSpan={columns.length} className={`px-4 py-4 ${className}`}>
        {text}
      </td>
    </tr>
  );
  return (
    <div className="space-y-3">
      <div className="overflow-x-auto">
        <table className="w-full text-sm">
          <TableHead columns={columns} />
          <tbody>
            {loading ? line(loadingText ?? 'Loading…') : null}
            {!loading && error ? line(error, 'text-destructive') : null}
            {!loading && !error && rows.length === 0 ? line(emptyText) : null}
            {!loading && !error ? rows : null}
          </tbody>
        </table>
      </div>
      {pager ? (
        <nav className="flex items-center justify-between text-sm" aria-label="Pages">
          <span>
            Page {pager.page} of {pager.pages}
          </span>
          <div className="flex gap-2">
            <Button size="sm" variant="outline" disabled={pager.page <= 1} onClick={() => pager.onPage(pager.page - 1)}>
              Prev
            </Button>
            <Button size="sm" variant="outline" disabled={pager.page >= pager.pages} onClick={() => pager.onPage(pager.page + 1)}>
              Next
            </Button>
          </div>
        </nav>
      ) : null}
    </div>
  );
}

export function StatusBadge({ status }: { status: unknown }) {
  const tone = badgeTone(status);
  const text = status === undefined || status === null || status === '' ? '—' : String(status);
  return (
    <Badge
      tone={tone === 'positive' ? 'success' : 'neutral'}
      className={tone === 'negative' ? 'border-destructive/30 bg-destructive/10 text-destructive' : undefined}
    >
      {text}
    </Badge>
  );
}

export const cell = 'px-4 py-2';
