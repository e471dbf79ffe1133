import { useState } from 'react';
import { errorMessage } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { toast } from '@/core/lib/toast';
import { Dialog } from '@/core/ui';
import { draftingApi } from '../api';
import { policiesApi } from '../documentationApi';
import { fillDocumentPlaceholders, letterTextToHtml, parseDetails, type CompanyFacts } from '../shared/documentText';
import GenerationMethodStep from '../shared/GenerationMethodStep';
import { ContentStep, EmployeeStep, ReviewStep } from './DocumentCreateSteps';
import {
  DOCUMENT_TYPES,
  draftingEmployee,
  employeeFacts,
  findEmployee,
  generatedDocumentTitle,
  policyCreateBody,
  withTemplate,
  type Employee,
  type PolicyForm,
} from './documentRules';

const DETAILS_EXAMPLE = 'effective_date: 2025-01-01\npolicy_details: Applies to all staff\nextra_context: ...';
const emptyForm = (): PolicyForm => ({ employeeId: '', templateId: '', policyType: '', title: '', body: '' });
const DESCRIPTIONS = ['Select employee', 'Choose generation method', 'Edit document content', 'Review and confirm'];

/** Issues one document to one employee: drafted, from a policy template, or written by hand. */
export default function DocumentCreateDialog({
  open,
  employees,
  company,
  onClose,
  onCreated,
}: {
  open: boolean;
  employees: Employee[];
  company: CompanyFacts;
  onClose: () => void;
  onCreated: () => void;
}) {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [step, setStep] = useState(1);
  const [form, setForm] = useState<PolicyForm>(emptyForm);
  const [docType, setDocType] = useState('');
  const [details, setDetails] = useState('');
  const [busy, setBusy] = useState(false);
  const update = (change: Partial<PolicyForm>) => setForm((current) => ({ ...current, ...change }));
  const employee = findEmployee(employees, form.employeeId);
  const companyFacts: CompanyFacts = { ...company, name: currentPortfolio?.name ?? company.name };

  const close = () => {
    setStep(1);
    setForm(emptyForm());
    setDocType('');
    setDetails('');
    onClose();
  };

  const generate = async () => {
    if (!form.employeeId || !docType) return toast({ title: 'Employee and document type required', variant: 'destructive' });
    if (!employee) return toast({ title: 'Employee not found', variant: 'destructive' });
    setBusy(true);
    try {
      const parsed = parseDetails(details);
      const companyName =
        typeof parsed.company_name === 'string' && parsed.company_name ? parsed.company_name : (currentPortfolio?.name ?? '');
      const { content, tokens } = await draftingApi.generate({
        document_type: docType,
        employee: draftingEmployee(employee),
        additional_details: { ...parsed, company_name: companyName },
      });
      if (!content.trim()) return toast({ title: 'No content generated', variant: 'destructive' });
      const body = letterTextToHtml(
        fillDocumentPlaceholders(content, { company: companyFacts, person: employeeFacts(employee) }),
      );
      setForm((current) => ({
        ...current,
        body,
        title: current.title || generatedDocumentTitle(docType, employee),
        policyType: docType,
      }));
      toast({ title: 'Document generated!', description: `Tokens used: ${tokens}` });
      setStep(3);
    } catch (error) {
      toast({ title: 'AI Generation failed', description: errorMessage(error, ''), variant: 'destructive' });
    } finally {
      setBusy(false);
    }
  };

  const create = async () => {
    if (!form.employeeId || !form.title.trim()) return toast({ title: 'Employee & Title required', variant: 'destructive' });
    if (portfolioId === undefined) return;
    setBusy(true);
    try {
      await policiesApi.create(portfolioId, policyCreateBody(form));
      toast({ title: 'Document created successfully!' });
      close();
      onCreated();
    } catch (error) {
      toast({ title: 'Create failed', description: errorMessage(error, ''), variant: 'destructive' });
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog
      open={open}
      onOpenChange={(next) => (!next ? close() : undefined)}
      title={`Create Document - Step ${step} of 4`}
      description={DESCRIPTIONS[step - 1]}
      className="max-w-3xl"
    >
      <ol className="mb-4 flex gap-2" aria-label="Steps">
        {[1, 2, 3, 4].map((n) => (
          <li
            key={n}
            aria-current={n === step ? 'step' : undefined}
            className={`flex h-7 w-7 items-center justify-center rounded-full border text-xs ${n <= step ? 'bg-primary text-primary-foreground' : ''}`}
          >
            {n < step ? '✓' : n}
          </li>
        ))}
      </ol>
      {step === 1 ? <EmployeeStep form={form} update={update} employees={employees} onNext={() => setStep(2)} /> : null}
      {step === 2 ? (
        <GenerationMethodStep
          subject="document"
          typeLabel="Document Type"
          typeId="document-generation-type"
          detailsId="document-details"
          types={DOCUMENT_TYPES}
          docType={docType}
          details={details}
          detailsExample={DETAILS_EXAMPLE}
          tipRest="to add personalized details, specific incidents, achievements, or instructions for AI generation."
          generating={busy}
          templateKind="policy"
          templateId={form.templateId}
          onDocType={(key) => {
            setDocType(key);
            if (key) update({ policyType: key });
          }}
          onDetails={setDetails}
          onGenerate={generate}
          onTemplate={(id, template) =>
            setForm((current) =>
              withTemplate(current, id, template, (html) =>
                fillDocumentPlaceholders(html, {
                  company: companyFacts,
                  person: employee ? employeeFacts(employee) : null,
                  html: true,
                }),
              ),
            )
          }
          onBack={() => setStep(1)}
          onEditor={() => setStep(3)}
        />
      ) : null}
      {step === 3 ? <ContentStep form={form} update={update} onBack={() => setStep(2)} onNext={() => setStep(4)} /> : null}
      {step === 4 ? (
        <ReviewStep form={form} employee={employee} creating={busy} onBack={() => setStep(3)} onCreate={create} />
      ) : null}
    </Dialog>
  );
}
