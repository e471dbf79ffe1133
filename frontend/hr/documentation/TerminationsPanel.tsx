import { useState } from 'react';
import { Plus } from 'lucide-react';
import { formatDate } from '@/core/lib/dates';
import type { Resource } from '@/core/lib/useResource';
import { Button } from '@/core/ui';
import type { Termination } from '../documentationApi';
import { acknowledgedDate, DocumentTable, RowActionsMenu, StatusBadge } from './DocumentTable';
import TerminationDialog from './TerminationDialog';
import { issuedToLabel, type Employee } from './documentRules';
import { useDocumentActions } from './useDocumentActions';

const COLUMNS = ['ID', 'Employee', 'Title', 'Effective', 'Status', 'Acknowledged', 'Actions'];

/** The portfolio's terminations: record, edit, send for acknowledgement, PDF, e-mail, delete. */
export default function TerminationsPanel({
  portfolioId,
  terminations,
  employees,
}: {
  portfolioId: string | number | undefined;
  terminations: Resource<Termination[]>;
  employees: Employee[];
}) {
  // undefined: closed; null: a new termination; a record: editing it.
  const [editing, setEditing] = useState<Termination | null | undefined>(undefined);
  const actions = useDocumentActions('termination', portfolioId, terminations.reload);
  const rows = terminations.data ?? [];

  return (
    <section className="space-y-3" aria-label="Terminations">
      <div className="flex justify-end">
        <Button onClick={() => setEditing(null)}>
          <Plus className="h-4 w-4" aria-hidden="true" /> New Termination
        </Button>
      </div>
      <DocumentTable columns={COLUMNS} loading={terminations.loading} empty="No terminations" label="Terminations">
        {rows.map((t) => (
          <tr key={t.id} className="border-b border-border">
            <td className="px-2 py-2">{t.id}</td>
            <td className="px-2 py-2">{issuedToLabel(t)}</td>
            <td className="px-2 py-2">{t.title}</td>
            <td className="px-2 py-2">{formatDate(t.effective_date, '')}</td>
            <td className="px-2 py-2">
              <StatusBadge record={t} />
            </td>
            <td className="px-2 py-2">{acknowledgedDate(t)}</td>
            <td className="px-2 py-2">
              <RowActionsMenu
                label={t.title || `termination ${t.id}`}
                busy={actions.busyId === String(t.id)}
                actions={{
                  edit: () => setEditing(t),
                  send: () => actions.send(t.id),
                  download: () => actions.download(t.id),
                  email: () => actions.email(t.id),
                  remove: () => actions.askDelete(t.id),
                }}
              />
            </td>
          </tr>
        ))}
      </DocumentTable>
      {editing !== undefined ? (
        <TerminationDialog
          termination={editing}
          employees={employees}
          onClose={() => setEditing(undefined)}
          onSaved={terminations.reload}
        />
      ) : null}
      {actions.confirm}
    </section>
  );
}
