import { useState } from 'react';
import { Plus } from 'lucide-react';
import type { Resource } from '@/core/lib/useResource';
import { Button, TabStrip } from '@/core/ui';
import type { PolicyDocument } from '../documentationApi';
import type { CompanyFacts } from '../shared/documentText';
import DocumentCreateDialog from './DocumentCreateDialog';
import { acknowledgedDate, DocumentTable, RowActionsMenu, StatusBadge } from './DocumentTable';
import { documentCategory, type DocumentCategory } from './documentCategory';
import { issuedToLabel, type Employee } from './documentRules';
import { useDocumentActions } from './useDocumentActions';

type Tab = 'all' | DocumentCategory;
const TABS: { key: Tab; label: string; empty: string }[] = [
  { key: 'all', label: 'All', empty: 'No documents' },
  { key: 'policy', label: 'Policies', empty: 'No policies' },
  { key: 'handbook', label: 'Handbooks', empty: 'No handbooks' },
  { key: 'procedure', label: 'Procedures', empty: 'No procedures' },
  { key: 'notice', label: 'Notices', empty: 'No notices' },
  { key: 'other', label: 'Other', empty: 'No other documents' },
];
const COLUMNS = ['ID', 'Employee', 'Type', 'Title', 'Status', 'Acknowledged', 'Actions'];

/** Policies and other documents issued to employees, by category. */
export default function DocumentsPanel({
  portfolioId,
  documents,
  employees,
  company,
}: {
  portfolioId: string | number | undefined;
  documents: Resource<PolicyDocument[]>;
  employees: Employee[];
  company: CompanyFacts;
}) {
  const [tab, setTab] = useState<Tab>('all');
  const [creating, setCreating] = useState(false);
  const actions = useDocumentActions('policy', portfolioId, documents.reload);
  const rows = (documents.data ?? []).filter((d) => tab === 'all' || documentCategory(d.policy_type) === tab);

  return (
    <section className="space-y-3" aria-label="Documents">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <TabStrip tabs={TABS} value={tab} onChange={setTab} label="Document categories" />
        <Button onClick={() => setCreating(true)}>
          <Plus className="h-4 w-4" aria-hidden="true" /> New Document
        </Button>
      </div>
      <DocumentTable
        columns={COLUMNS}
        loading={documents.loading}
        empty={TABS.find((t) => t.key === tab)?.empty ?? ''}
        label="Documents"
      >
        {rows.map((d) => (
          <tr key={d.id} className="border-b border-border">
            <td className="px-2 py-2">{d.id}</td>
            <td className="px-2 py-2">{issuedToLabel(d)}</td>
            <td className="px-2 py-2">{d.policy_type}</td>
            <td className="px-2 py-2">{d.title}</td>
            <td className="px-2 py-2">
              <StatusBadge record={d} />
            </td>
            <td className="px-2 py-2">{acknowledgedDate(d)}</td>
            <td className="px-2 py-2">
              <RowActionsMenu
                label={d.title || `document ${d.id}`}
                busy={actions.busyId === String(d.id)}
                actions={{
                  send: () => actions.send(d.id),
                  download: () => actions.download(d.id),
                  email: () => actions.email(d.id),
                  remove: () => actions.askDelete(d.id),
                }}
              />
            </td>
          </tr>
        ))}
      </DocumentTable>
      {creating ? (
        <DocumentCreateDialog
          open
          employees={employees}
          company={company}
          onClose={() => setCreating(false)}
          onCreated={documents.reload}
        />
      ) : null}
      {actions.confirm}
    </section>
  );
}
