import { useMemo, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { ArrowDown, ArrowUp, ArrowUpDown } from 'lucide-react';
import { cn } from './cn';
import { Pager } from './Pager';

export interface DataColumn<T> {
  header: string;
  cell: (row: T) => ReactNode;
  /** Makes the column sortable (within the rows shown); the header becomes a button. */
  sortValue?: (row: T) => string | number;
  /**
   * Dates and amounts stay on one line in tabular figures (amounts to the right); a text column
   * shrinks with an ellipsis and keeps its whole value in the title.
   */
  kind?: ColumnKind;
  className?: string;
}

export type ColumnKind = 'date' | 'amount' | 'text';

const KIND_CLASS: Record<ColumnKind, string> = {
  date: 'whitespace-nowrap tabular-nums',
  amount: 'whitespace-nowrap text-right tabular-nums',
  text: '',
};

/** A text cell's whole value for its title: the cell's own text, else its sort text. */
function fullText<T>(column: DataColumn<T>, row: T, shown: ReactNode): string | undefined {
  if (typeof shown === 'string' || typeof shown === 'number') return String(shown);
  const value = column.sortValue?.(row);
  return typeof value === 'string' ? value : undefined;
}

function Cell<T>({ column, row, className }: { column: DataColumn<T>; row: T; className: string }) {
  const shown = column.cell(row);
  return (
    <td className={cn(className, column.kind ? KIND_CLASS[column.kind] : undefined, column.className)} data-kind={column.kind}>
      {column.kind === 'text' ? (
        <span className="block max-w-[18rem] truncate" title={fullText(column, row, shown)}>
          {shown}
        </span>
      ) : (
        shown
      )}
    </td>
  );
}

export interface DataPaging {
  page: number;
  totalPages: number;
  total?: number;
  onPage: (page: number) => void;
}

export interface DataTableProps<T> {
  /** Names the table for assistive technology. */
  label: string;
  columns: DataColumn<T>[];
  rows: T[];
  rowKey: (row: T) => string | number;
  loading?: boolean;
  /** Shown in place of the rows when the load failed. */
  error?: string | null;
  empty: ReactNode;
  loadingText?: ReactNode;
  /** Pages the service counts: the pager under the table. */
  paging?: DataPaging;
  cellClassName?: string;
}

type Sort = { column: number; descending: boolean } | null;

function compare(a: string | number, b: string | number): number {
  if (typeof a === 'number' && typeof b === 'number') return a - b;
  return String(a).localeCompare(String(b), undefined, { numeric: true, sensitivity: 'base' });
}

/**
 * The one list table: header with sortable columns, the loading, error and empty states in the
 * body, the service's pages below, and the rows reachable by keyboard (Tab into the list, then
 * the arrow keys, Home and End).
 */
export function DataTable<T>({
  label,
  columns,
  rows,
  rowKey,
  loading = false,
  error = null,
  empty,
  loadingText = 'Loading…',
  paging,
  cellClassName = 'px-4 py-3',
}: DataTableProps<T>) {
  const [sort, setSort] = useState<Sort>(null);
  const body = useRef<HTMLTableSectionElement>(null);
  const [focused, setFocused] = useState(0);

  const shown = useMemo(() => {
    const value = sort ? columns[sort.column]?.sortValue : undefined;
    if (!sort || !value) return rows;
    const sorted = [...rows].sort((a, b) => compare(value(a), value(b)));
    return sort.descending ? sorted.reverse() : sorted;
  }, [rows, sort, columns]);

  const toggle = (column: number) =>
    setSort((current) =>
      current?.column !== column ? { column, descending: false } : current.descending ? null : { column, descending: true },
    );

  const moveFocus = (event: KeyboardEvent<HTMLTableRowElement>, index: number) => {
    const last = shown.length - 1;
    const next =
      event.key === 'ArrowDown'
        ? Math.min(index + 1, last)
        : event.key === 'ArrowUp'
          ? Math.max(index - 1, 0)
          : event.key === 'Home'
            ? 0
            : event.key === 'End'
              ? last
              : null;
    if (next === null || event.target !== event.currentTarget) return;
    event.preventDefault();
    setFocused(next);
    body.current?.querySelectorAll<HTMLTableRowElement>('tr[data-row]')[next]?.focus();
  };

  const state = loading ? loadingText : error ? error : shown.length === 0 ? empty : null;

  return (
    <div className="space-y-3">
      {/* A table wider than its box scrolls inside it; the page itself never scrolls sideways. */}
      <div className="max-w-full overflow-x-auto">
        <table className="w-full text-sm" aria-label={label} aria-busy={loading || undefined}>
          <thead className="border-b border-border text-left text-muted-foreground">
            <tr>
              {columns.map((column, index) => {
                const sorted = sort?.column === index ? (sort.descending ? 'descending' : 'ascending') : undefined;
                const Icon = sorted === 'ascending' ? ArrowUp : sorted === 'descending' ? ArrowDown : ArrowUpDown;
                return (
                  <th
                    key={index}
                    className={cn(cellClassName, 'font-medium', column.kind === 'amount' ? 'text-right' : undefined)}
                    aria-sort={column.sortValue ? (sorted ?? 'none') : undefined}
                  >
                    {column.sortValue ? (
                      <button
                        type="button"
                        className="inline-flex items-center gap-1 hover:text-foreground"
                        onClick={() => toggle(index)}
                      >
                        {column.header}
                        <Icon className="h-3 w-3" aria-hidden="true" />
                      </button>
                    ) : (
                      column.header
                    )}
                  </th>
                );
              })}
            </tr>
          </thead>
          <tbody ref={body}>
            {state !== null ? (
              <tr>
                <td colSpan={columns.length} className={cn(cellClassName, 'text-center text-muted-foreground')}>
                  {state}
                </td>
              </tr>
            ) : (
              shown.map((row, index) => (
                <tr
                  key={rowKey(row)}
                  data-row=""
                  tabIndex={index === Math.min(focused, shown.length - 1) ? 0 : -1}
                  onKeyDown={(event) => moveFocus(event, index)}
                  onFocus={() => setFocused(index)}
                  className="border-t"
                >
                  {columns.map((column, cell) => (
                    <Cell key={cell} column={column} row={row} className={cellClassName} />
                  ))}
                </tr>
              ))
            )}
          </tbody>
        </table>
      </div>
      {paging ? <Pager {...paging} disabled={loading} /> : null}
    </div>
  );
}
