/** The document dialog's own steps: employee, content and review (the method step is shared). */
import { Button, Field, Input } from '@/core/ui';
import RichTextEditor from '../shared/RichTextEditor';
import SafeHtml from '../shared/SafeHtml';
import EmployeeSelect from './EmployeeSelect';
import { employeeName, type Employee, type PolicyForm } from './documentRules';

type Update = (change: Partial<PolicyForm>) => void;
const hint = 'text-xs text-muted-foreground';

export function EmployeeStep({
  form,
  update,
  employees,
  onNext,
}: {
  form: PolicyForm;
  update: Update;
  employees: Employee[];
  onNext: () => void;
}) {
  return (
    <div className="space-y-3">
      <EmployeeSelect
        id="document-employee"
        label="Select Employee *"
        value={form.employeeId}
        onChange={(employeeId) => update({ employeeId })}
        employees={employees}
      />
      <p className={hint}>Choose the employee this document will be issued to</p>
      <Field label="Document Type (Optional)" htmlFor="document-type">
        <Input
          id="document-type"
          placeholder="Will be auto-filled based on selection"
          value={form.policyType}
          onChange={(e) => update({ policyType: e.target.value })}
        />
      </Field>
      <p className={hint}>Auto-filled when you select AI generation or template</p>
      <div className="flex justify-end">
        <Button onClick={onNext} disabled={!form.employeeId}>
          Next: Choose Method →
        </Button>
      </div>
    </div>
  );
}

export function ContentStep({
  form,
  update,
  onBack,
  onNext,
}: {
  form: PolicyForm;
  update: Update;
  onBack: () => void;
  onNext: () => void;
}) {
  return (
    <div className="space-y-4">
      <Field label="Document Title *" htmlFor="document-title">
        <Input
          id="document-title"
          placeholder="Enter document title"
          value={form.title}
          onChange={(e) => update({ title: e.target.value })}
        />
      </Field>
      <div className="space-y-1">
        <p className="text-sm font-medium">Document Content *</p>
        <RichTextEditor
          label="Document Content"
          placeholder="Write or paste your policy content here..."
          value={form.body}
          onChange={(body) => update({ body })}
        />
      </div>
      <div className="flex justify-between">
        <Button variant="outline" onClick={onBack}>
          ← Back
        </Button>
        <Button onClick={onNext} disabled={!form.title.trim() || !form.body.trim()}>
          Next: Review →
        </Button>
      </div>
    </div>
  );
}

export function ReviewStep({
  form,
  employee,
  creating,
  onBack,
  onCreate,
}: {
  form: PolicyForm;
  employee: Employee | undefined;
  creating: boolean;
  onBack: () => void;
  onCreate: () => void;
}) {
  return (
    <div className="space-y-4">
      <div>
        <h3 className="font-semibold">Review Your Document</h3>
        <p className="text-sm text-muted-foreground">Please review the details before creating</p>
      </div>
      <dl className="grid grid-cols-[9rem_1fr] gap-1 text-sm">
        <dt className="font-medium">Employee</dt>
        <dd>{employee ? employeeName(employee) : '—'}</dd>
        <dt className="font-medium">Document Type</dt>
        <dd>{form.policyType || '—'}</dd>
        <dt className="font-medium">Title</dt>
        <dd>{form.title}</dd>
      </dl>
      <div>
        <p className="text-sm font-medium">Document Preview</p>
        <div className="max-h-80 overflow-y-auto rounded border border-border p-3">
          <SafeHtml html={form.body} empty="No content" />
        </div>
      </div>
      <div className="flex justify-between">
        <Button variant="outline" onClick={onBack}>
          ← Back to Edit
        </Button>
        <Button onClick={onCreate} disabled={creating}>
          {creating ? 'Creating...' : 'Create Document'}
        </Button>
      </div>
    </div>
  );
}
