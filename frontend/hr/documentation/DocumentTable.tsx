import type { ReactNode } from 'react';
import { Download, Mail, MoreHorizontal, Pencil, Send, Trash2 } from 'lucide-react';
import { formatDate } from '@/core/lib/dates';
import { Button, Card, CardContent, TableHead } from '@/core/ui';
import { Menu, MenuContent, MenuItem, MenuTrigger } from '@/core/ui/Menu';
import type { PolicyDocument, Termination, Warning } from '../documentationApi';
import { capitalise, shownStatus } from './documentRules';

/** A list of issued records: "Loading…", the empty text, or one row per record. */
export function DocumentTable({
  columns,
  loading,
  empty,
  children,
  label,
}: {
  columns: string[];
  loading: boolean;
  empty: string;
  children: ReactNode[];
  label: string;
}) {
  const message = loading ? 'Loading…' : children.length === 0 ? empty : null;
  return (
    <Card>
      <CardContent className="overflow-x-auto pt-4">
        <table className="w-full text-sm" aria-label={label}>
          <TableHead columns={columns} cellClassName="px-2 py-2" />
          <tbody>
            {message ? (
              <tr>
                <td colSpan={columns.length} className="px-2 py-6 text-center text-muted-foreground">
                  {message}
                </td>
              </tr>
            ) : (
              children
            )}
          </tbody>
        </table>
      </CardContent>
    </Card>
  );
}

/** The shown status, capitalised: green once acknowledged, amber before. */
export function StatusBadge({ record }: { record: PolicyDocument | Warning | Termination }) {
  const status = shownStatus(record);
  const acknowledged = status.toLowerCase() === 'acknowledged';
  return (
    <span
      className={`rounded px-2 py-0.5 text-xs ${acknowledged ? 'bg-green-100 text-green-900' : 'bg-amber-100 text-amber-900'}`}
    >
      {capitalise(status)}
    </span>
  );
}

export const acknowledgedDate = (record: { acknowledged_at?: string | null }) => formatDate(record.acknowledged_at, '');

export interface RowActions {
  send: () => void;
  download: () => void;
  email: () => void;
  remove: () => void;
  edit?: () => void;
}

/** The row's actions; disabled while one of them runs for this row. */
export function RowActionsMenu({ label, busy, actions }: { label: string; busy: boolean; actions: RowActions }) {
  return (
    <Menu>
      <MenuTrigger asChild>
        <Button variant="ghost" size="icon" aria-label={`Actions for ${label}`} disabled={busy}>
          <MoreHorizontal className="h-4 w-4" aria-hidden="true" />
        </Button>
      </MenuTrigger>
      <MenuContent>
        {actions.edit ? (
          <MenuItem onSelect={actions.edit}>
            <Pencil className="h-4 w-4" aria-hidden="true" /> Edit
          </MenuItem>
        ) : null}
        <MenuItem onSelect={actions.send}>
          <Send className="h-4 w-4" aria-hidden="true" /> Send acknowledgment link
        </MenuItem>
        <MenuItem onSelect={actions.download}>
          <Download className="h-4 w-4" aria-hidden="true" /> Download PDF
        </MenuItem>
        <MenuItem onSelect={actions.email}>
          <Mail className="h-4 w-4" aria-hidden="true" /> Email PDF
        </MenuItem>
        <MenuItem className="text-destructive" onSelect={actions.remove}>
          <Trash2 className="h-4 w-4" aria-hidden="true" /> Delete
        </MenuItem>
      </MenuContent>
    </Menu>
  );
}
