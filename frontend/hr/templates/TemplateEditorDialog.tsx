import { useEffect, useState } from 'react';
import { useAuth } from '@/core/auth/AuthState';
import { errorMessage } from '@/core/api';
import { toast } from '@/core/lib/toast';
import { Button, Dialog, Field, Input, StepDots, Textarea } from '@/core/ui';
import { draftingApi, templatesApi, type DocumentTemplate, type TemplateKind } from '../api';
import RichTextEditor from '../shared/RichTextEditor';
import { generatedTextToHtml, parseDetails, titleFromKey } from '../shared/documentText';
import { CONTRACT_TEMPLATE_TYPES, PLACEHOLDER_PERSON, POLICY_TYPES } from '../shared/documentTypes';

export interface TemplateForm {
  title: string;
  body_html: string;
  policy_type: string;
  default_orientation: string;
}

export const EMPTY_TEMPLATE: TemplateForm = { title: '', body_html: '', policy_type: '', default_orientation: 'portrait' };

export function templateFormFrom(t: DocumentTemplate): TemplateForm {
  return {
    title: t.title ?? '',
    body_html: t.body_html ?? t.body ?? '',
    policy_type: t.policy_type ?? '',
    default_orientation: t.default_orientation ?? 'portrait',
  };
}

const DETAILS_EXAMPLE =
  'Add specific details for this template...\nnotice_period: 30 days\nprobation_period: 3 months\nworking_hours: 08:00-17:00';

/** The three-step template dialog: method, AI generation, review and save. Editing opens on step 3. */
export default function TemplateEditorDialog({
  open,
  kind,
  editing,
  onClose,
  onSaved,
}: {
  open: boolean;
  kind: TemplateKind;
  editing: DocumentTemplate | null;
  onClose: () => void;
  onSaved: () => void;
}) {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const kindLabel = kind === 'policy' ? 'Policy' : 'Contract';
  const [step, setStep] = useState(1);
  const [type, setType] = useState('');
  const [details, setDetails] = useState('');
  const [form, setForm] = useState<TemplateForm>(EMPTY_TEMPLATE);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (open && editing) {
      setForm(templateFormFrom(editing));
      setStep(3);
    }
    if (!open) {
      const timer = window.setTimeout(() => {
        setStep(1);
        setType('');
        setDetails('');
        setForm(EMPTY_TEMPLATE);
      }, 150);
      return () => window.clearTimeout(timer);
    }
    return undefined;
  }, [open, editing]);

  const types = kind === 'policy' ? POLICY_TYPES : CONTRACT_TEMPLATE_TYPES;

  const generate = async () => {
    if (!type) {
      toast({ title: 'Template type required', variant: 'destructive' });
      return;
    }
    setBusy(true);
    try {
      const parsed = parseDetails(details);
      const companyName =
        typeof parsed.company_name === 'string' && parsed.company_name ? parsed.company_name : (currentPortfolio?.name ?? '');
      const { content, tokens } = await draftingApi.generate({
        person_type: kind === 'policy' ? 'employee' : 'template',
        document_type: type,
        person: { ...PLACEHOLDER_PERSON },
        additional_details: { ...parsed, company_name: companyName },
        extra_context: details,
      });
      if (!content.trim()) {
        toast({ title: 'No content generated', variant: 'destructive' });
        return;
      }
      setForm((f) => ({
        ...f,
        body_html: generatedTextToHtml(content),
        title: f.title || titleFromKey(type),
        policy_type: kind === 'policy' ? type : f.policy_type,
      }));
      toast({ title: 'Template generated!', description: `Tokens used: ${tokens}` });
      setStep(3);
    } catch (error) {
      toast({ title: 'AI Generation failed', description: errorMessage(error, ''), variant: 'destructive' });
    } finally {
      setBusy(false);
    }
  };

  const save = async () => {
    if (!form.title.trim()) {
      toast({ title: 'Title required' });
      return;
    }
    if (portfolioId === undefined) return;
    const body: Record<string, unknown> =
      kind === 'policy'
        ? { policy_type: form.policy_type, title: form.title, body_html: form.body_html }
        : { title: form.title, body_html: form.body_html, default_orientation: form.default_orientation };
    setBusy(true);
    try {
      if (editing) await templatesApi.update(portfolioId, kind, editing.id, { ...body, version: editing.version });
      else await templatesApi.create(portfolioId, kind, body);
      toast({ title: `${kindLabel} template ${editing ? 'updated' : 'created'}` });
      setForm(EMPTY_TEMPLATE);
      onSaved();
      onClose();
    } catch (error) {
      toast({ title: editing ? 'Update failed' : 'Create failed', description: errorMessage(error, ''), variant: 'destructive' });
    } finally {
      setBusy(false);
    }
  };

  const title = editing ? `Edit ${kindLabel} Template` : `Create ${kindLabel} Template - Step ${step} of 3`;
  const description = editing
    ? 'Update the template content.'
    : ['Choose creation method', 'AI will generate the template', 'Review and finalize'][step - 1];

  return (
    <Dialog
      open={open}
      onOpenChange={(next) => (!next ? onClose() : undefined)}
      title={title}
      description={description}
      className="max-w-3xl"
    >
      {!editing ? <StepDots count={3} step={step} /> : null}
      {step === 1 ? (
        <div className="space-y-3">
          <p className="font-medium">How would you like to create this template?</p>
          <p className="text-sm text-muted-foreground">Choose AI generation or start from scratch</p>
          <div className="grid gap-3 sm:grid-cols-2">
            <div className="rounded-md border border-border p-4">
              <h3 className="font-semibold">AI Generator</h3>
              <p className="text-sm text-muted-foreground">Let AI create it for you</p>
              <p className="my-2 text-sm">Generate professional {kindLabel.toLowerCase()} templates with AI assistance</p>
              <Button onClick={() => setStep(2)}>Choose AI Generation →</Button>
            </div>
            <div className="rounded-md border border-border p-4">
              <h3 className="font-semibold">Start from Scratch</h3>
              <p className="text-sm text-muted-foreground">Create manually</p>
              <p className="my-2 text-sm">Write your own template content from the beginning</p>
              <Button variant="outline" onClick={() => setStep(3)}>
                Start Blank →
              </Button>
            </div>
          </div>
        </div>
      ) : null}
      {step === 2 ? (
        <div className="space-y-4">
          <Field label={`${kindLabel} Type *`} htmlFor="template-type">
            <select
              id="template-type"
              className="h-10 w-full rounded-md border border-border bg-background px-3 text-sm"
              value={type}
              onChange={(e) => setType(e.target.value)}
            >
              <option value="">{`Select ${kindLabel.toLowerCase()} type`}</option>
              {types.map(([key, label]) => (
                <option key={key} value={key}>
                  {label}
                </option>
              ))}
            </select>
          </Field>
          <p className="text-xs text-muted-foreground">Select the type of {kindLabel.toLowerCase()} to generate</p>
          <Field label="Additional Details (Optional)" htmlFor="template-details">
            <Textarea
              id="template-details"
              rows={5}
              placeholder={DETAILS_EXAMPLE}
              value={details}
              onChange={(e) => setDetails(e.target.value)}
            />
          </Field>
          <p className="text-xs text-muted-foreground">Add any specific requirements or context for the template</p>
          <div className="flex justify-between">
            <Button variant="outline" onClick={() => setStep(1)}>
              ← Back
            </Button>
            <Button onClick={generate} disabled={!type || busy}>
              {busy ? 'Generating...' : 'Generate with AI'}
            </Button>
          </div>
        </div>
      ) : null}
      {step === 3 ? (
        <div className="space-y-4">
          {kind === 'policy' ? (
            <Field label="Policy Type" htmlFor="template-policy-type">
              <Input
                id="template-policy-type"
                placeholder="code_of_conduct"
                value={form.policy_type}
                onChange={(e) => setForm({ ...form, policy_type: e.target.value })}
              />
            </Field>
          ) : null}
          <Field label="Title" htmlFor="template-title">
            <Input
              id="template-title"
              placeholder="Title"
              value={form.title}
              onChange={(e) => setForm({ ...form, title: e.target.value })}
            />
          </Field>
          {kind === 'contract' ? (
            <Field label="Orientation" htmlFor="template-orientation">
              <select
                id="template-orientation"
                className="h-10 w-full rounded-md border border-border bg-background px-3 text-sm"
                value={form.default_orientation}
                onChange={(e) => setForm({ ...form, default_orientation: e.target.value })}
              >
                <option value="portrait">Portrait</option>
                <option value="landscape">Landscape</option>
              </select>
            </Field>
          ) : null}
          <div className="space-y-1">
            <p className="text-sm font-medium"> Body</p>
            <RichTextEditor
              label="Body"
              placeholder="Template body..."
              value={form.body_html}
              onChange={(html) => setForm((f) => ({ ...f, body_html: html }))}
            />
          </div>
          <div className="flex justify-between">
            {!editing ? (
              <Button variant="outline" onClick={() => setStep(type ? 2 : 1)}>
                ← Back
              </Button>
            ) : (
              <span />
            )}
            <div className="flex gap-2">
              <Button variant="outline" onClick={onClose}>
                Cancel
              </Button>
              <Button onClick={save} disabled={busy}>
                {busy ? 'Saving...' : editing ? 'Save Changes' : 'Create Template'}
              </Button>
            </div>
          </div>
        </div>
      ) : null}
    </Dialog>
  );
}
