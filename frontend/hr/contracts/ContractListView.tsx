import { useEffect, useState } from 'react';
import { Plus } from 'lucide-react';
import { errorMessage } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { saveFile } from '@/core/lib/files';
import { useResource } from '@/core/lib/useResource';
import { toast } from '@/core/lib/toast';
import { Button, Card, CardContent, TabStrip } from '@/core/ui';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { contractsApi, peopleApi, readCompanyFacts, withIssuedLink, type Contract } from '../api';
import type { CompanyFacts } from '../shared/documentText';
import ContractCreateDialog from './ContractCreateDialog';
import ContractDetailsDialog from './ContractDetailsDialog';
import EmployerSignatureChoiceDialog from './EmployerSignatureChoiceDialog';
import { ContractEditDialog, CountersignDialog, VoidContractDialog } from './ContractActionDialogs';
import {
  contractKind,
  contractPersonLabel,
  contractStatusLabel,
  hasSignedCopy,
  isClosed,
  isSigned,
  type ContractType,
} from './contractRules';

const TABS = [
  { key: 'employee' as const, label: 'Employee Contracts' },
  { key: 'client' as const, label: 'Client Contracts' },
];

export default function ContractListView() {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [tab, setTab] = useState<ContractType>('employee');
  const [creating, setCreating] = useState(false);
  const [details, setDetails] = useState<Contract | null>(null);
  const [choosing, setChoosing] = useState<Contract | null>(null);
  const [sending, setSending] = useState(false);
  const [deleting, setDeleting] = useState<Contract | null>(null);
  const [voiding, setVoiding] = useState<Contract | null>(null);
  const [editing, setEditing] = useState<Contract | null>(null);
  const [countersigning, setCountersigning] = useState<Contract | null>(null);

  const list = useResource(portfolioId === undefined ? null : () => contractsApi.list(portfolioId), [portfolioId]);
  const employees = useResource(portfolioId === undefined ? null : () => peopleApi.employees(portfolioId).catch(() => []), [
    portfolioId,
  ]);
  const clients = useResource(portfolioId === undefined ? null : () => peopleApi.clients(portfolioId).catch(() => []), [
    portfolioId,
  ]);
  const company = useResource(
    portfolioId === undefined
      ? null
      : async (): Promise<CompanyFacts> => readCompanyFacts(await peopleApi.portfolio(portfolioId).catch(() => ({}))),
    [portfolioId],
  );
  useEffect(() => {
    if (list.error) toast({ title: 'Failed to load contracts', description: list.error, variant: 'destructive' });
  }, [list.error]);

  const contracts = (list.data ?? []).filter((c) => contractKind(c) === tab);

  const replaceContract = (updated: Contract) => {
    list.setData((rows) => rows?.map((c) => (String(c.id) === String(updated.id) ? updated : c)));
    setDetails((open) => (open && String(open.id) === String(updated.id) ? updated : open));
  };

  const openPdf = async (c: Contract, unsigned: boolean, inline: boolean) => {
    if (portfolioId === undefined) return;
    try {
      const blob = await contractsApi.pdf(portfolioId, c.id, unsigned, inline);
      if (inline) {
        const url = URL.createObjectURL(blob);
        window.open(url, '_blank', 'noopener');
        setTimeout(() => URL.revokeObjectURL(url), 10_000);
      } else {
        saveFile(`contract-${c.id}${unsigned ? '-unsigned' : ''}.pdf`, blob);
      }
    } catch (error) {
      toast({ title: 'PDF download failed', description: errorMessage(error, ''), variant: 'destructive' });
    }
  };

  const remind = async (c: Contract) => {
    if (portfolioId === undefined) return;
    try {
      replaceContract(withIssuedLink(c, await contractsApi.remind(portfolioId, c.id)));
      toast({ title: 'Reminder sent', description: 'A new link was mailed; the one sent before no longer works.' });
    } catch (error) {
      toast({ title: 'Reminder failed', description: errorMessage(error, ''), variant: 'destructive' });
    }
  };

  const remove = async () => {
    if (!deleting || portfolioId === undefined) return;
    try {
      await contractsApi.remove(portfolioId, deleting.id);
      toast({ title: 'Deleted' });
      list.reload();
    } catch (error) {
      toast({ title: 'Delete failed', description: errorMessage(error, ''), variant: 'destructive' });
    }
    setDeleting(null);
  };

  const label = tab === 'employee' ? 'Employee' : 'Client';
  return (
    <div className="space-y-4 p-6">
      <h1 className="text-2xl font-semibold">Contracts</h1>
      <div className="flex flex-wrap items-center justify-between gap-2">
        <TabStrip tabs={TABS} value={tab} onChange={setTab} label="Contract kinds" />
        <Button onClick={() => setCreating(true)}>
          <Plus className="h-4 w-4" aria-hidden="true" /> {`New ${label} Contract`}
        </Button>
      </div>
      <Card>
        <CardContent className="overflow-x-auto pt-4">
          <table className="w-full text-sm">
            <thead>
              <tr className="border-b border-border text-left">
                {['ID', label, 'Title', 'Template', 'Status', 'Actions'].map((h) => (
                  <th key={h} scope="col" className="px-2 py-2 font-medium">
                    {h}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {list.loading ? (
                <tr>
                  <td colSpan={6} className="px-2 py-6 text-center">
                    Loading…
                  </td>
                </tr>
              ) : contracts.length === 0 ? (
                <tr>
                  <td colSpan={6} className="px-2 py-6 text-center text-muted-foreground">
                    {tab === 'employee' ? 'No employee contracts' : 'No client contracts'}
                  </td>
                </tr>
              ) : (
                contracts.map((c) => (
                  <tr key={c.id} className="border-b border-border">
                    <td className="px-2 py-2">{c.id}</td>
                    <td className="px-2 py-2">{contractPersonLabel(c)}</td>
                    <td className="px-2 py-2">{c.title}</td>
                    <td className="px-2 py-2">{c.template_id ?? '—'}</td>
                    <td className="px-2 py-2">
                      {c.status ? (
                        <span
                          className={`rounded px-2 py-0.5 text-xs ${isSigned(c) && !c.awaiting_countersignature ? 'bg-green-100 text-green-900' : 'bg-amber-100 text-amber-900'}`}
                        >
                          {contractStatusLabel(c)}
                        </span>
                      ) : (
                        '—'
                      )}
                    </td>
                    <td className="space-x-1 px-2 py-2">
                      <Button size="sm" variant="ghost" onClick={() => setDetails(c)}>
                        View details
                      </Button>
                      {!isClosed(c) ? (
                        <>
                          <Button size="sm" variant="ghost" onClick={() => setEditing(c)}>
                            Edit
                          </Button>
                          <Button size="sm" variant="ghost" onClick={() => setChoosing(c)}>
                            Send signing link
                          </Button>
                        </>
                      ) : null}
                      {c.status === 'sent' && c.has_signing_link ? (
                        <Button size="sm" variant="ghost" onClick={() => remind(c)}>
                          Remind
                        </Button>
                      ) : null}
                      {c.awaiting_countersignature ? (
                        <Button size="sm" variant="ghost" onClick={() => setCountersigning(c)}>
                          Counter-sign
                        </Button>
                      ) : null}
                      {hasSignedCopy(c) ? (
                        <Button size="sm" variant="ghost" onClick={() => openPdf(c, false, false)}>
                          Download signed PDF
                        </Button>
                      ) : null}
                      {isClosed(c) ? (
                        c.status !== 'voided' ? (
                          <Button size="sm" variant="ghost" onClick={() => setVoiding(c)}>
                            Void
                          </Button>
                        ) : null
                      ) : (
                        <Button size="sm" variant="ghost" onClick={() => setDeleting(c)}>
                          Delete
                        </Button>
                      )}
                    </td>
                  </tr>
                ))
              )}
            </tbody>
          </table>
        </CardContent>
      </Card>
      {creating ? (
        <ContractCreateDialog
          open
          type={tab}
          people={(tab === 'employee' ? employees.data : clients.data) ?? []}
          company={company.data ?? {}}
          onClose={() => setCreating(false)}
          onCreated={() => list.reload()}
        />
      ) : null}
      <ContractDetailsDialog
        contract={details}
        sending={sending}
        onClose={() => setDetails(null)}
        onSend={setChoosing}
        onOpenPdf={openPdf}
      />
      <EmployerSignatureChoiceDialog
        contract={choosing}
        onClose={() => setChoosing(null)}
        onSent={replaceContract}
        onBusy={setSending}
      />
      <VoidContractDialog contract={voiding} onClose={() => setVoiding(null)} onVoided={replaceContract} />
      <ContractEditDialog contract={editing} onClose={() => setEditing(null)} onSaved={replaceContract} />
      <CountersignDialog contract={countersigning} onClose={() => setCountersigning(null)} onSigned={replaceContract} />
      <ConfirmDialog
        open={deleting !== null}
        title="Delete this contract?"
        text=""
        onConfirm={remove}
        onCancel={() => setDeleting(null)}
      />
    </div>
  );
}
