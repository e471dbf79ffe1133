import { useState } from 'react';
import { errorMessage } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { toast } from '@/core/lib/toast';
import { Button, Dialog, Field, Input, StepDots } from '@/core/ui';
import { contractsApi, draftingApi } from '../api';
import RichTextEditor from '../shared/RichTextEditor';
import SafeHtml from '../shared/SafeHtml';
import GenerationMethodStep, { selectClass } from '../shared/GenerationMethodStep';
import { boldMarks, fillDocumentPlaceholders, letterTextToHtml, parseDetails, type CompanyFacts } from '../shared/documentText';
import { CLIENT_CONTRACT_TYPES, EMPLOYEE_CONTRACT_TYPES } from '../shared/documentTypes';
import {
  contractCreateBody,
  draftingPerson,
  findPerson,
  generatedTitle,
  personDisplayName,
  personFacts,
  type ContractType,
  type Person,
} from './contractRules';

const EXAMPLES: Record<string, string> = {
  promotion_letter: 'new_position: Senior Developer\nnew_salary: 45000\neffective_date: 2025-01-01\nextra_context: ...',
  employee: 'start_date: 2025-01-01\nsalary: 35000\nbenefits: Medical aid\nextra_context: ...',
  invoice: 'invoice_number: INV-001\ndue_date: 2025-01-31\ntax_rate: 15\nnotes: ...\nextra_context: ...',
  client: 'project: Website redesign\nduration: 3 months\nrate: 850/hour\ndeliverables: ...\nextra_context: ...',
};

/** The four-step contract dialog: person, method (drafting or template), content, review. */
export default function ContractCreateDialog({
  open,
  type,
  people,
  company,
  onClose,
  onCreated,
}: {
  open: boolean;
  type: ContractType;
  people: Person[];
  company: CompanyFacts;
  onClose: () => void;
  onCreated: () => void;
}) {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const label = type === 'employee' ? 'Employee' : 'Client';
  const [step, setStep] = useState(1);
  const [personId, setPersonId] = useState('');
  const [docType, setDocType] = useState('');
  const [details, setDetails] = useState('');
  const [templateId, setTemplateId] = useState('');
  const [title, setTitle] = useState('');
  const [body, setBody] = useState('');
  const [busy, setBusy] = useState(false);
  const person = findPerson(people, personId);
  const companyFacts: CompanyFacts = { ...company, name: currentPortfolio?.name ?? company.name };

  const reset = () => {
    setStep(1);
    setPersonId('');
    setDocType('');
    setDetails('');
    setTemplateId('');
    setTitle('');
    setBody('');
  };
  const close = () => {
    reset();
    onClose();
  };

  const generate = async () => {
    if (!personId) return toast({ title: `${label} required`, variant: 'destructive' });
    if (!docType) return toast({ title: 'Document type required', variant: 'destructive' });
    if (!person) return toast({ title: `${label} not found`, variant: 'destructive' });
    setBusy(true);
    try {
      const parsed = parseDetails(details);
      const companyName =
        typeof parsed.company_name === 'string' && parsed.company_name ? parsed.company_name : (currentPortfolio?.name ?? '');
      const { content, tokens } = await draftingApi.generate({
        person_type: type,
        document_type: docType,
        person: draftingPerson(type, person),
        additional_details: { ...parsed, company_name: companyName },
      });
      if (!content.trim()) return toast({ title: 'No content generated', variant: 'destructive' });
      setBody(letterTextToHtml(fillDocumentPlaceholders(content, { company: companyFacts, person: personFacts(type, person) })));
      setTitle((t) => t || generatedTitle(docType, type, person));
      toast({ title: 'Contract generated!', description: `Tokens used: ${tokens}` });
      setStep(3);
    } catch (error) {
      toast({ title: 'AI Generation failed', description: errorMessage(error, ''), variant: 'destructive' });
    } finally {
      setBusy(false);
    }
  };

  const create = async () => {
    if (!personId) return toast({ title: `${label} required` });
    if (!title.trim()) return toast({ title: 'Title required' });
    if (portfolioId === undefined) return;
    setBusy(true);
    try {
      await contractsApi.create(portfolioId, contractCreateBody({ type, personId, templateId, title, body }));
      toast({ title: `${label} contract created` });
      close();
      onCreated();
    } catch (error) {
      toast({ title: 'Create failed', description: errorMessage(error, ''), variant: 'destructive' });
    } finally {
      setBusy(false);
    }
  };

  const types = type === 'employee' ? EMPLOYEE_CONTRACT_TYPES : CLIENT_CONTRACT_TYPES;
  const example =
    EXAMPLES[
      docType === 'promotion_letter' ? 'promotion_letter' : docType === 'invoice' || docType === 'quote' ? 'invoice' : type
    ];
  const descriptions = [`Select ${type}`, 'Choose generation method', 'Edit contract content', 'Review and confirm'];

  return (
    <Dialog
      open={open}
      onOpenChange={(next) => (!next ? close() : undefined)}
      title={`Create ${label} Contract - Step ${step} of 4`}
      description={descriptions[step - 1]}
      className="max-w-3xl"
    >
      <StepDots count={4} step={step} />
      {step === 1 ? (
        <div className="space-y-3">
          <Field label={`Select ${label} *`} htmlFor="contract-person">
            <select id="contract-person" className={selectClass} value={personId} onChange={(e) => setPersonId(e.target.value)}>
              <option value="">{`Select ${type}...`}</option>
              {people.map((p) => (
                <option key={String(p.id)} value={String(p.id)}>
                  {personDisplayName(type, p) || `#${String(p.id)}`}
                </option>
              ))}
            </select>
          </Field>
          <p className="text-xs text-muted-foreground">Choose the {type} this contract will be issued to</p>
          <div className="flex justify-end">
            <Button onClick={() => setStep(2)} disabled={!personId}>
              Next: Choose Method →
            </Button>
          </div>
        </div>
      ) : null}
      {step === 2 ? (
        <GenerationMethodStep
          subject="contract"
          typeLabel="Contract Type"
          typeId="contract-doc-type"
          detailsId="contract-details"
          types={types}
          docType={docType}
          details={details}
          detailsExample={example}
          tipRest="to add personalized details, achievements, or specific instructions for AI generation."
          generating={busy}
          templateKind="contract"
          templateId={templateId}
          onDocType={setDocType}
          onDetails={setDetails}
          onGenerate={generate}
          onTemplate={(id, template) => {
            setTemplateId(id);
            if (!title) setTitle(template.title ?? '');
            if (!body)
              setBody(
                boldMarks(
                  fillDocumentPlaceholders(template.body_html ?? template.body ?? '', {
                    company: companyFacts,
                    person: person ? personFacts(type, person) : null,
                    html: true,
                  }),
                ),
              );
          }}
          onBack={() => setStep(1)}
          onEditor={() => setStep(3)}
        />
      ) : null}
      {step === 3 ? (
        <div className="space-y-4">
          <Field label="Contract Title *" htmlFor="contract-title">
            <Input
              id="contract-title"
              placeholder="Enter contract title"
              value={title}
              onChange={(e) => setTitle(e.target.value)}
            />
          </Field>
          <div className="space-y-1">
            <p className="text-sm font-medium">Contract Content *</p>
            <RichTextEditor
              label="Contract Content"
              placeholder="Write or paste your contract content here..."
              value={body}
              onChange={setBody}
            />
          </div>
          <div className="flex justify-between">
            <Button variant="outline" onClick={() => setStep(2)}>
              ← Back
            </Button>
            <Button onClick={() => setStep(4)} disabled={!title.trim() || !body.trim()}>
              Next: Review →
            </Button>
          </div>
        </div>
      ) : null}
      {step === 4 ? (
        <div className="space-y-4">
          <div>
            <h3 className="font-semibold">Review Your Contract</h3>
            <p className="text-sm text-muted-foreground">Please review the details before creating</p>
          </div>
          <dl className="grid grid-cols-[8rem_1fr] gap-1 text-sm">
            <dt className="font-medium">{label}</dt>
            <dd>{person ? personDisplayName(type, person) : '—'}</dd>
            <dt className="font-medium">Title</dt>
            <dd>{title}</dd>
          </dl>
          <div>
            <p className="text-sm font-medium">Contract Preview</p>
            <div className="max-h-80 overflow-y-auto rounded border border-border p-3">
              <SafeHtml html={body} empty="No body" />
            </div>
          </div>
          <div className="flex justify-between">
            <Button variant="outline" onClick={() => setStep(3)}>
              ← Back to Edit
            </Button>
            <Button onClick={create} disabled={busy}>
              {busy ? 'Creating...' : 'Create Contract'}
            </Button>
          </div>
        </div>
      ) : null}
    </Dialog>
  );
}
