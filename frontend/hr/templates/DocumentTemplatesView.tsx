import { useEffect, useState } from 'react';
import { Plus, Trash2 } from 'lucide-react';
import { errorMessage } from '@/core/api';
import { API_BASE_URL } from '@/core/config';
import { useAuth } from '@/core/auth/AuthState';
import { useResource } from '@/core/lib/useResource';
import { toast } from '@/core/lib/toast';
import { Button, Card, CardContent, EditDeleteButtons, TabStrip } from '@/core/ui';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { signaturesApi, templatesApi, type DocumentTemplate, type EmployerSignature, type TemplateKind } from '../api';
import { employerSignatureImageUrl } from '../shared/links';
import EmployerSignaturesDialog from './EmployerSignaturesDialog';
import TemplateEditorDialog from './TemplateEditorDialog';

type Tab = 'policy' | 'contract' | 'signatures';
const TABS = [
  { key: 'policy' as const, label: 'Policy Templates' },
  { key: 'contract' as const, label: 'Contract Templates' },
  { key: 'signatures' as const, label: 'Signatures' },
];

const capitalise = (s: string) => s.charAt(0).toUpperCase() + s.slice(1);

function Table({ head, children }: { head: string[]; children: React.ReactNode }) {
  return (
    <div className="max-w-full overflow-x-auto">
      <table className="w-full text-sm">
        <thead>
          <tr className="border-b border-border text-left">
            {head.map((h) => (
              <th key={h} scope="col" className="px-2 py-2 font-medium">
                {h}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>{children}</tbody>
      </table>
    </div>
  );
}

function Message({ span, text }: { span: number; text: string }) {
  return (
    <tr>
      <td colSpan={span} className="px-2 py-6 text-center text-muted-foreground">
        {text}
      </td>
    </tr>
  );
}

export default function DocumentTemplatesView() {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [tab, setTab] = useState<Tab>('policy');
  const [editor, setEditor] = useState<{ kind: TemplateKind; editing: DocumentTemplate | null } | null>(null);
  const [signatureDialog, setSignatureDialog] = useState(false);
  const [deleting, setDeleting] = useState<{ kind: TemplateKind; template: DocumentTemplate } | null>(null);
  const [deletingSignature, setDeletingSignature] = useState<EmployerSignature | null>(null);

  const policies = useResource(portfolioId === undefined ? null : () => templatesApi.list(portfolioId, 'policy'), [portfolioId]);
  const contracts = useResource(portfolioId === undefined ? null : () => templatesApi.list(portfolioId, 'contract'), [
    portfolioId,
  ]);
  const signatures = useResource(portfolioId === undefined ? null : () => signaturesApi.list(portfolioId).catch(() => []), [
    portfolioId,
  ]);
  useEffect(() => {
    if (policies.error) toast({ title: 'Failed to load policy templates', description: policies.error, variant: 'destructive' });
  }, [policies.error]);
  useEffect(() => {
    if (contracts.error)
      toast({ title: 'Failed to load contract templates', description: contracts.error, variant: 'destructive' });
  }, [contracts.error]);

  const reload = (kind: TemplateKind) => (kind === 'policy' ? policies.reload() : contracts.reload());

  const removeTemplate = async () => {
    if (!deleting || portfolioId === undefined) return;
    try {
      await templatesApi.remove(portfolioId, deleting.kind, deleting.template.id);
      toast({ title: 'Deleted' });
      reload(deleting.kind);
    } catch (error) {
      toast({ title: 'Delete failed', description: errorMessage(error, ''), variant: 'destructive' });
    }
    setDeleting(null);
  };

  const removeSignature = async () => {
    if (!deletingSignature || portfolioId === undefined) return;
    try {
      await signaturesApi.remove(portfolioId, deletingSignature.id);
      toast({ title: 'Signature deleted' });
      signatures.reload();
      contracts.reload();
    } catch (error) {
      toast({ title: 'Delete failed', description: errorMessage(error, ''), variant: 'destructive' });
    }
    setDeletingSignature(null);
  };

  const templateRows = (kind: TemplateKind, list: typeof policies) => {
    const span = kind === 'policy' ? 4 : 4;
    if (list.loading) return <Message span={span} text="Loading…" />;
    const items = list.data ?? [];
    if (items.length === 0)
      return <Message span={span} text={kind === 'policy' ? 'No policy templates' : 'No contract templates'} />;
    return items.map((t) => (
      <tr key={t.id} className="border-b border-border">
        <td className="px-2 py-2">{t.id}</td>
        {kind === 'policy' ? <td className="px-2 py-2">{t.policy_type}</td> : null}
        <td className="px-2 py-2">{t.title}</td>
        {kind === 'contract' ? <td className="px-2 py-2">{capitalise(t.default_orientation || 'portrait')}</td> : null}
        <td className="px-2 py-2">
          <EditDeleteButtons
            name={String(t.title ?? t.id)}
            onEdit={() => {
              setTab(kind);
              setEditor({ kind, editing: t });
            }}
            onDelete={() => setDeleting({ kind, template: t })}
          />
        </td>
      </tr>
    ));
  };

  const signatureList = signatures.data ?? [];

  return (
    <div className="space-y-4 p-6">
      <h1 className="text-2xl font-semibold">Templates</h1>
      <div className="flex flex-wrap items-center justify-between gap-2">
        <TabStrip tabs={TABS} value={tab} onChange={setTab} label="Template kinds" />
        <div className="flex gap-2">
          {tab === 'policy' ? (
            <Button onClick={() => setEditor({ kind: 'policy', editing: null })}>
              <Plus className="h-4 w-4" aria-hidden="true" /> New Policy
            </Button>
          ) : null}
          {tab === 'contract' ? (
            <>
              <Button onClick={() => setEditor({ kind: 'contract', editing: null })}>
                <Plus className="h-4 w-4" aria-hidden="true" /> New Contract
              </Button>
              <Button variant="outline" onClick={() => setSignatureDialog(true)}>
                Manage Signatures
              </Button>
            </>
          ) : null}
          {tab === 'signatures' ? (
            <Button onClick={() => setSignatureDialog(true)}>
              <Plus className="h-4 w-4" aria-hidden="true" /> New Signature
            </Button>
          ) : null}
        </div>
      </div>
      <Card>
        <CardContent className="overflow-x-auto pt-4">
          {tab === 'policy' ? <Table head={['ID', 'Type', 'Title', 'Actions']}>{templateRows('policy', policies)}</Table> : null}
          {tab === 'contract' ? (
            <Table head={['ID', 'Title', 'Orientation', 'Actions']}>{templateRows('contract', contracts)}</Table>
          ) : null}
          {tab === 'signatures' ? (
            <Table head={['ID', 'Name', 'Position', 'Default', 'Signature', 'Actions']}>
              {signatures.loading ? (
                <Message span={6} text="Loading…" />
              ) : signatureList.length === 0 ? (
                <Message span={6} text="No signatures" />
              ) : (
                signatureList.map((s) => {
                  const image = employerSignatureImageUrl(API_BASE_URL, s.signature_path);
                  return (
                    <tr key={s.id} className="border-b border-border">
                      <td className="px-2 py-2">{s.id}</td>
                      <td className="px-2 py-2">{s.name}</td>
                      <td className="px-2 py-2">{s.position}</td>
                      <td className="px-2 py-2">
                        {s.is_default ? <span className="rounded bg-muted px-2 py-0.5 text-xs">Default</span> : null}
                      </td>
                      <td className="px-2 py-2">
                        {image ? <img src={image} alt={`Signature of ${s.name ?? ''}`} className="h-10 bg-white" /> : null}
                      </td>
                      <td className="px-2 py-2">
                        <Button
                          variant="ghost"
                          size="icon"
                          aria-label={`Delete signature ${s.name ?? s.id}`}
                          onClick={() => setDeletingSignature(s)}
                        >
                          <Trash2 className="h-4 w-4" aria-hidden="true" />
                        </Button>
                      </td>
                    </tr>
                  );
                })
              )}
            </Table>
          ) : null}
        </CardContent>
      </Card>
      <TemplateEditorDialog
        open={editor !== null}
        kind={editor?.kind ?? 'policy'}
        editing={editor?.editing ?? null}
        onClose={() => setEditor(null)}
        onSaved={() => reload(editor?.kind ?? 'policy')}
      />
      <EmployerSignaturesDialog
        open={signatureDialog}
        onClose={() => setSignatureDialog(false)}
        signatures={signatureList}
        onChanged={() => {
          contracts.reload();
          signatures.reload();
        }}
        onDelete={setDeletingSignature}
      />
      <ConfirmDialog
        open={deleting !== null}
        title="Delete this template?"
        text=""
        onConfirm={removeTemplate}
        onCancel={() => setDeleting(null)}
      />
      <ConfirmDialog
        open={deletingSignature !== null}
        title="Delete this signature?"
        text=""
        onConfirm={removeSignature}
        onCancel={() => setDeletingSignature(null)}
      />
    </div>
  );
}
