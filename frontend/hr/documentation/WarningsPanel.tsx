import { useState } from 'react';
import { Plus } from 'lucide-react';
import { formatDate } from '@/core/lib/dates';
import type { Resource } from '@/core/lib/useResource';
import { Button } from '@/core/ui';
import type { Warning } from '../documentationApi';
import { acknowledgedDate, DocumentTable, RowActionsMenu, StatusBadge } from './DocumentTable';
import WarningDialog from './WarningDialog';
import { capitalise, issuedToLabel, type Employee } from './documentRules';
import { useDocumentActions } from './useDocumentActions';

const COLUMNS = ['ID', 'Employee', 'Type', 'Title', 'Issued', 'Status', 'Acknowledged', 'Actions'];

/** The portfolio's warnings: issue, edit, send for acknowledgement, PDF, e-mail, delete. */
export default function WarningsPanel({
  portfolioId,
  warnings,
  employees,
}: {
  portfolioId: string | number | undefined;
  warnings: Resource<Warning[]>;
  employees: Employee[];
}) {
  // undefined: closed; null: a new warning; a record: editing it.
  const [editing, setEditing] = useState<Warning | null | undefined>(undefined);
  const actions = useDocumentActions('warning', portfolioId, warnings.reload);
  const rows = warnings.data ?? [];

  return (
    <section className="space-y-3" aria-label="Warnings">
      <div className="flex justify-end">
        <Button onClick={() => setEditing(null)}>
          <Plus className="h-4 w-4" aria-hidden="true" /> New Warning
        </Button>
      </div>
      <DocumentTable columns={COLUMNS} loading={warnings.loading} empty="No warnings" label="Warnings">
        {rows.map((w) => (
          <tr key={w.id} className="border-b border-border">
            <td className="px-2 py-2">{w.id}</td>
            <td className="px-2 py-2">{issuedToLabel(w)}</td>
            <td className="px-2 py-2">{capitalise(w.warning_type || 'written')}</td>
            <td className="px-2 py-2">{w.title}</td>
            <td className="px-2 py-2">{formatDate(w.created_at, '')}</td>
            <td className="px-2 py-2">
              <StatusBadge record={w} />
            </td>
            <td className="px-2 py-2">{acknowledgedDate(w)}</td>
            <td className="px-2 py-2">
              <RowActionsMenu
                label={w.title || `warning ${w.id}`}
                busy={actions.busyId === String(w.id)}
                actions={{
                  edit: () => setEditing(w),
                  send: () => actions.send(w.id),
                  download: () => actions.download(w.id),
                  email: () => actions.email(w.id),
                  remove: () => actions.askDelete(w.id),
                }}
              />
            </td>
          </tr>
        ))}
      </DocumentTable>
      {editing !== undefined ? (
        <WarningDialog warning={editing} employees={employees} onClose={() => setEditing(undefined)} onSaved={warnings.reload} />
      ) : null}
      {actions.confirm}
    </section>
  );
}
