import { useState } from 'react';
import { errorMessage } from '@/core/api';
import { formatDateTime, formatSastDateTime } from '@/core/lib/dates';
import { toast } from '@/core/lib/toast';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, Dialog, Field, Input } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { policyBatchesApi, type PolicyBatchReport } from '../documentationApi';
import RichTextEditor from '../shared/RichTextEditor';
import LoopbackLinkWarning from '../shared/LoopbackLinkWarning';
import TemplatePicker from '../shared/TemplatePicker';
import { issuedToLabel, shownStatus } from './documentRules';

type Employee = Record<string, unknown>;
const text = (value: unknown) => (typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '');
const capitalise = (s: string) => s.charAt(0).toUpperCase() + s.slice(1);
const nameOf = (e: Employee) => `${text(e.first_name)} ${text(e.last_name)}`.trim() || `Employee #${text(e.id)}`;

/** Who acknowledged a policy issued to many, and who did not yet. */
function ReportDialog({ report, onClose }: { report: PolicyBatchReport | null; onClose: () => void }) {
  if (!report) return null;
  const { batch, documents } = report;
  return (
    <Dialog
      open
      onOpenChange={(next) => (!next ? onClose() : undefined)}
      title={`Acknowledgements: ${batch.title}`}
      description={`${batch.acknowledged} of ${batch.total} acknowledged, ${batch.outstanding} outstanding`}
      className="max-w-2xl"
    >
      {report.not_sent && report.not_sent.length > 0 ? (
        <ErrorBanner
          message={`${report.not_sent.length} link(s) could not be mailed: ${report.not_sent.map((n) => n.problem).join('; ')}`}
        />
      ) : null}
      <table className="mt-2 w-full text-sm">
        <thead>
          <tr className="border-b border-border text-left">
            {['Employee', 'Status', 'Acknowledged'].map((h) => (
              <th key={h} scope="col" className="px-2 py-1 font-medium">
                {h}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {documents.map((d) => (
            <tr key={d.id} className="border-b border-border">
              <td className="px-2 py-1">{issuedToLabel(d)}</td>
              <td className="px-2 py-1">{capitalise(shownStatus(d))}</td>
              <td className="px-2 py-1">{d.acknowledged_at ? formatSastDateTime(d.acknowledged_at) : 'Not yet'}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <div className="mt-3 flex justify-end">
        <Button variant="outline" onClick={onClose}>
          Close
        </Button>
      </div>
    </Dialog>
  );
}

/** One policy to all or the chosen employees: a template or a written body, and the links mailed at once. */
function IssueDialog({
  portfolioId,
  employees,
  open,
  onClose,
  onIssued,
}: {
  portfolioId: string | number;
  employees: Employee[];
  open: boolean;
  onClose: () => void;
  onIssued: (report: PolicyBatchReport) => void;
}) {
  const [templateId, setTemplateId] = useState('');
  const [title, setTitle] = useState('');
  const [body, setBody] = useState('');
  const [policyType, setPolicyType] = useState('policy');
  const [everyone, setEveryone] = useState(true);
  const [chosen, setChosen] = useState<Set<string>>(new Set());
  const [send, setSend] = useState(true);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  if (!open) return null;
  const issue = async () => {
    if (!title.trim()) return setError('Title required');
    if (!everyone && chosen.size === 0) return setError('Choose at least one employee.');
    setBusy(true);
    setError(null);
    try {
      const report = await policyBatchesApi.issue(portfolioId, {
        title: title.trim(),
        body_html: body,
        policy_type: policyType,
        ...(templateId ? { template_id: Number(templateId) } : {}),
        all: everyone,
        employee_ids: everyone ? [] : [...chosen].map(Number),
        send,
      });
      toast({ title: `Issued to ${report.batch.total} employee(s)` });
      onIssued(report);
    } catch (failure) {
      setError(errorMessage(failure, 'Issue failed'));
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog
      open
      onOpenChange={(next) => (!next ? onClose() : undefined)}
      title="Issue Policy to Employees"
      description="Each employee gets their own copy, with their placeholders filled."
      className="max-w-3xl"
    >
      <div className="space-y-3">
        {error ? <ErrorBanner message={error} /> : null}
        <Field label="Template (Optional)">
          <TemplatePicker
            kind="policy"
            value={templateId}
            onChange={(id, template) => {
              setTemplateId(id);
              if (!title) setTitle(template.title ?? '');
              if (!body) setBody(template.body_html ?? template.body ?? '');
              if (template.policy_type) setPolicyType(template.policy_type);
            }}
          />
        </Field>
        <Field label="Title *" htmlFor="batch-title">
          <Input id="batch-title" value={title} onChange={(e) => setTitle(e.target.value)} maxLength={255} />
        </Field>
        <Field label="Document Type" htmlFor="batch-type">
          <Input id="batch-type" value={policyType} onChange={(e) => setPolicyType(e.target.value)} maxLength={100} />
        </Field>
        <div>
          <p className="mb-1 text-sm font-medium">Content</p>
          <RichTextEditor value={body} onChange={setBody} label="Policy content" />
        </div>
        <fieldset className="space-y-1 text-sm">
          <legend className="font-medium">Employees</legend>
          <label className="flex items-center gap-2">
            <input type="checkbox" checked={everyone} onChange={(e) => setEveryone(e.target.checked)} />
            All active employees
          </label>
          {!everyone ? (
            <div className="max-h-40 space-y-1 overflow-y-auto rounded border border-border p-2">
              {employees.map((e) => {
                const id = text(e.id);
                return (
                  <label key={id} className="flex items-center gap-2">
                    <input
                      type="checkbox"
                      checked={chosen.has(id)}
                      onChange={(event) =>
                        setChosen((current) => {
                          const next = new Set(current);
                          if (event.target.checked) next.add(id);
                          else next.delete(id);
                          return next;
                        })
                      }
                    />
                    {nameOf(e)}
                  </label>
                );
              })}
            </div>
          ) : null}
        </fieldset>
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={send} onChange={(e) => setSend(e.target.checked)} />
          Mail each employee their acknowledgement link now
        </label>
        {send ? <LoopbackLinkWarning /> : null}
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button onClick={issue} disabled={busy}>
            {busy ? 'Issuing...' : 'Issue Policy'}
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

/** Policies issued to many employees, with how many acknowledged. */
export default function PolicyBatchesPanel({
  portfolioId,
  employees,
  onIssued,
}: {
  portfolioId: string | number | undefined;
  employees: Employee[];
  onIssued: () => void;
}) {
  const [issuing, setIssuing] = useState(false);
  const [report, setReport] = useState<PolicyBatchReport | null>(null);
  const batches = useResource(portfolioId === undefined ? null : () => policyBatchesApi.list(portfolioId), [portfolioId]);
  const open = async (id: number) => {
    if (portfolioId === undefined) return;
    try {
      setReport(await policyBatchesApi.report(portfolioId, id));
    } catch (failure) {
      toast({ title: 'Report failed', description: errorMessage(failure, ''), variant: 'destructive' });
    }
  };
  return (
    <div className="space-y-3">
      <div className="flex justify-end">
        <Button onClick={() => setIssuing(true)}>Issue Policy to Employees</Button>
      </div>
      <Card>
        <CardContent className="overflow-x-auto pt-4">
          <table className="w-full text-sm">
            <thead>
              <tr className="border-b border-border text-left">
                {['Title', 'Issued', 'Acknowledged', 'Outstanding', 'Actions'].map((h) => (
                  <th key={h} scope="col" className="px-2 py-2 font-medium">
                    {h}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {batches.loading ? (
                <tr>
                  <td colSpan={5} className="px-2 py-6 text-center">
                    Loading…
                  </td>
                </tr>
              ) : batches.error ? (
                <tr>
                  <td colSpan={5} className="px-2 py-6 text-center text-destructive">
                    {batches.error}
                  </td>
                </tr>
              ) : (batches.data ?? []).length === 0 ? (
                <tr>
                  <td colSpan={5} className="px-2 py-6 text-center text-muted-foreground">
                    No policies issued to many employees yet
                  </td>
                </tr>
              ) : (
                (batches.data ?? []).map((b) => (
                  <tr key={b.id} className="border-b border-border">
                    <td className="px-2 py-2">{b.title}</td>
                    <td className="px-2 py-2">{formatDateTime(b.created_at)}</td>
                    <td className="px-2 py-2">{`${b.acknowledged} of ${b.total}`}</td>
                    <td className="px-2 py-2">{b.outstanding}</td>
                    <td className="px-2 py-2">
                      <Button size="sm" variant="ghost" onClick={() => open(b.id)}>
                        {`View report for ${b.title}`}
                      </Button>
                    </td>
                  </tr>
                ))
              )}
            </tbody>
          </table>
        </CardContent>
      </Card>
      {portfolioId !== undefined ? (
        <IssueDialog
          portfolioId={portfolioId}
          employees={employees}
          open={issuing}
          onClose={() => setIssuing(false)}
          onIssued={(issued) => {
            setIssuing(false);
            setReport(issued);
            batches.reload();
            onIssued();
          }}
        />
      ) : null}
      <ReportDialog report={report} onClose={() => setReport(null)} />
    </div>
  );
}
