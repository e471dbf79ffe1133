import { Button } from './Button';

export interface PagerProps {
  page: number;
  totalPages: number;
  /** All records over all pages, as the service counts them. */
  total?: number;
  onPage: (page: number) => void;
  disabled?: boolean;
}

/** "Page 2 of 5 • 93 total" with Prev and Next; nothing while everything fits on one page. */
export function Pager({ page, totalPages, total, onPage, disabled = false }: PagerProps) {
  if (totalPages <= 1) return null;
  return (
    <nav className="flex items-center justify-between text-sm" aria-label="Pages">
      <span>
        Page {page} of {totalPages}
        {total !== undefined ? ` • ${total} total` : ''}
      </span>
      <div className="flex gap-2">
        <Button
          size="sm"
          variant="outline"
          data-shortcut="previous-page"
          aria-keyshortcuts="Alt+ArrowLeft"
          disabled={disabled || page <= 1}
          onClick={() => onPage(page - 1)}
        >
          Prev
        </Button>
        <Button
          size="sm"
          variant="outline"
          data-shortcut="next-page"
          aria-keyshortcuts="Alt+ArrowRight"
          disabled={disabled || page >= totalPages}
          onClick={() => onPage(page + 1)}
        >
          Next
        </Button>
      </div>
    </nav>
  );
}
