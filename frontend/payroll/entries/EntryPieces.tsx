// Pieces the overtime and commission tabs share: the period fields, the table body and a row's actions.
import type { ReactNode } from 'react';
import { Pencil, Trash2 } from 'lucide-react';
import { Button, Field, Input, TableHead } from '@/core/ui';

export interface Period {
  from: string;
  to: string;
}

export function PeriodFields<P extends Period>({
  idPrefix,
  period,
  onChange,
}: {
  idPrefix: string;
  period: P;
  onChange: (period: P) => void;
}) {
  return (
    <>
      <Field label="From" htmlFor={`${idPrefix}-from`}>
        <Input
          id={`${idPrefix}-from`}
          type="date"
          value={period.from}
          onChange={(event) => onChange({ ...period, from: event.target.value })}
        />
      </Field>
      <Field label="To" htmlFor={`${idPrefix}-to`}>
        <Input
          id={`${idPrefix}-to`}
          type="date"
          value={period.to}
          onChange={(event) => onChange({ ...period, to: event.target.value })}
        />
      </Field>
    </>
  );
}

/** The entries table: a loading line, an empty line, or one row per entry. */
export function EntryTable<T extends { id: number | string }>({
  columns,
  loading,
  rows,
  emptyText,
  cells,
}: {
  columns: string[];
  loading: boolean;
  rows: T[];
  emptyText: string;
  cells: (row: T) => ReactNode;
}) {
  return (
    <table className="w-full text-sm">
      <TableHead columns={columns} cellClassName="px-3 py-2" />
      <tbody>
        {loading ? (
          <tr>
            <td colSpan={columns.length} className="px-3 py-4 text-muted-foreground">
              Loading...
            </td>
          </tr>
        ) : rows.length === 0 ? (
          <tr>
            <td colSpan={columns.length} className="px-3 py-4 text-center text-muted-foreground">
              {emptyText}
            </td>
          </tr>
        ) : (
          rows.map((row) => (
            <tr key={row.id} className="border-b border-border last:border-0">
              {cells(row)}
            </tr>
          ))
        )}
      </tbody>
    </table>
  );
}

/** Edit, approve or unapprove, and delete; a paid entry is settled and offers none of them. */
export function EntryActions({
  noun,
  paid,
  approved,
  busy,
  onEdit,
  onToggleApproval,
  onDelete,
}: {
  noun: string;
  paid: boolean;
  approved: boolean;
  busy: boolean;
  onEdit: () => void;
  onToggleApproval: () => void;
  onDelete: () => void;
}) {
  return (
    <td className="px-3 py-2">
      {paid ? (
        <span className="text-xs text-muted-foreground">Paid</span>
      ) : (
        <div className="flex gap-1">
          <Button size="icon" variant="ghost" aria-label={`Edit ${noun}`} onClick={onEdit}>
            <Pencil className="h-4 w-4" aria-hidden="true" />
          </Button>
          <Button size="sm" variant="outline" disabled={busy} onClick={onToggleApproval}>
            {approved ? 'Unapprove' : 'Approve'}
          </Button>
          <Button size="icon" variant="ghost" aria-label={`Delete ${noun}`} onClick={onDelete}>
            <Trash2 className="h-4 w-4" aria-hidden="true" />
          </Button>
        </div>
      )}
    </td>
  );
}
