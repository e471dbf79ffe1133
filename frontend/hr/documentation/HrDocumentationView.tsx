import { useEffect, useState } from 'react';
import { useAuth } from '@/core/auth/AuthState';
import { toast } from '@/core/lib/toast';
import { useResource } from '@/core/lib/useResource';
import { TabStrip } from '@/core/ui';
import { peopleApi, readCompanyFacts } from '../api';
import { documentLists } from '../documentationApi';
import DocumentsPanel from './DocumentsPanel';
import PolicyBatchesPanel from './PolicyBatchesPanel';
import TerminationsPanel from './TerminationsPanel';
import WarningsPanel from './WarningsPanel';

type Section = 'documents' | 'batches' | 'warnings' | 'terminations';
const SECTIONS = [
  { key: 'documents' as const, label: 'Documents' },
  { key: 'batches' as const, label: 'Issued to Many' },
  { key: 'warnings' as const, label: 'Warnings' },
  { key: 'terminations' as const, label: 'Terminations' },
];

/** Documents, warnings and terminations issued to the portfolio's employees. */
export default function HrDocumentationView() {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [section, setSection] = useState<Section>('documents');
  const scoped = <T,>(load: (portfolio: string | number) => Promise<T>) =>
    portfolioId === undefined ? null : () => load(portfolioId);

  const documents = useResource(scoped(documentLists.policy), [portfolioId]);
  const warnings = useResource(scoped(documentLists.warning), [portfolioId]);
  const terminations = useResource(scoped(documentLists.termination), [portfolioId]);
  // The employees and the business's details only help; without them the lists still work.
  const employees = useResource(
    scoped((p) => peopleApi.employees(p).catch(() => [])),
    [portfolioId],
  );
  const company = useResource(
    scoped(async (p) => readCompanyFacts(await peopleApi.portfolio(p).catch(() => ({})))),
    [portfolioId],
  );

  useEffect(() => {
    if (documents.error) toast({ title: 'Failed to load documents', description: documents.error, variant: 'destructive' });
  }, [documents.error]);
  useEffect(() => {
    if (warnings.error) toast({ title: 'Failed to load warnings', description: warnings.error, variant: 'destructive' });
  }, [warnings.error]);
  useEffect(() => {
    if (terminations.error)
      toast({ title: 'Failed to load terminations', description: terminations.error, variant: 'destructive' });
  }, [terminations.error]);

  const people = employees.data ?? [];
  return (
    <div className="space-y-4 p-6">
      <h1 className="text-2xl font-semibold">Documentation</h1>
      <TabStrip tabs={SECTIONS} value={section} onChange={setSection} label="Record kinds" />
      {section === 'documents' ? (
        <DocumentsPanel portfolioId={portfolioId} documents={documents} employees={people} company={company.data ?? {}} />
      ) : null}
      {section === 'batches' ? (
        <PolicyBatchesPanel portfolioId={portfolioId} employees={people} onIssued={documents.reload} />
      ) : null}
      {section === 'warnings' ? <WarningsPanel portfolioId={portfolioId} warnings={warnings} employees={people} /> : null}
      {section === 'terminations' ? (
        <TerminationsPanel portfolioId={portfolioId} terminations={terminations} employees={people} />
      ) : null}
    </div>
  );
}
