// The baseline rows of the generic dialog and the wizard, and creating them one after another.
import { errorMessage, isSuccess } from '@/core/api';
import { Badge } from '@/core/ui/Feedback';
import { ledgerApi } from '../api';
import { accountBody, type GenericRow } from './genericAccounts';

/** Sends one row; its new status and error. One row's failure never stops the others. */
export async function createRow(portfolioId: string | number, row: GenericRow): Promise<Pick<GenericRow, 'status' | 'error'>> {
  try {
    const reply = await ledgerApi.createAccount(portfolioId, accountBody(row));
    return isSuccess(reply) ? { status: 'success', error: undefined } : { status: 'error', error: 'API failure' };
  } catch (caught) {
    return { status: 'error', error: errorMessage(caught, 'Request failed') };
  }
}

export function RowBadge({ row }: { row: GenericRow }) {
  if (row.duplicate) return <Badge>Duplicate</Badge>;
  if (row.status === 'creating') return <Badge tone="primary">Creating</Badge>;
  if (row.status === 'success') return <Badge tone="success">Added</Badge>;
  if (row.status === 'error')
    return <Badge className="border-destructive/40 text-destructive">Error{row.error ? `: ${row.error}` : ''}</Badge>;
  return null;
}

export function GenericRowList({
  rows,
  disabled,
  onToggle,
  actions,
}: {
  rows: GenericRow[];
  disabled: boolean;
  onToggle: (key: string, selected: boolean) => void;
  actions?: (row: GenericRow) => React.ReactNode;
}) {
  return (
    <ul className="divide-y divide-border rounded-md border border-border">
      {rows.map((row) => (
        <li key={row.key} className="flex items-start gap-3 px-3 py-2">
          <input
            type="checkbox"
            className="mt-1"
            aria-label={`Select ${row.name}`}
            checked={row.selected && !row.duplicate}
            disabled={disabled || row.duplicate || row.status === 'success'}
            onChange={(event) => onToggle(row.key, event.target.checked)}
          />
          <div className="min-w-0 flex-1">
            <div className="flex flex-wrap items-center gap-2">
              <span className="font-medium">{row.name}</span>
              <RowBadge row={row} />
            </div>
            <p className="text-sm text-muted-foreground">{row.description}</p>
            <p className="text-xs text-muted-foreground">
              Type: {row.type} · Code: {row.code}
            </p>
          </div>
          {actions?.(row)}
        </li>
      ))}
    </ul>
  );
}
