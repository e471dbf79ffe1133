import { useState } from 'react';
import { TERMINATION_CODES } from '@/core/lib/uifStatusCodes';
import { Button, Dialog, Field, Input, Textarea } from '@/core/ui';
import { Select } from '@/core/ui/Select';
import { terminationsApi, type Termination } from '../documentationApi';
import RichTextEditor from '../shared/RichTextEditor';
import EmployeeSelect from './EmployeeSelect';
import { useRecordSave } from './useRecordSave';
import {
  emptyTerminationForm,
  terminationBody,
  terminationFormOf,
  terminationProblem,
  type Employee,
  type TerminationForm,
} from './documentRules';

/** Records a termination with its letter, or edits one (`termination` set); a failed save keeps what was typed. */
export default function TerminationDialog({
  termination,
  employees,
  onClose,
  onSaved,
}: {
  termination: Termination | null;
  employees: Employee[];
  onClose: () => void;
  onSaved: () => void;
}) {
  const [form, setForm] = useState<TerminationForm>(() =>
    termination ? terminationFormOf(termination) : emptyTerminationForm(),
  );
  const update = (change: Partial<TerminationForm>) => setForm((current) => ({ ...current, ...change }));
  const { busy, save: saveRecord } = useRecordSave({
    api: terminationsApi,
    noun: 'Termination',
    editingId: termination?.id,
    onSaved,
    onClose,
  });
  const save = () => saveRecord(terminationProblem(form), terminationBody(form));

  return (
    <Dialog
      open
      onOpenChange={(next) => (!next && !busy ? onClose() : undefined)}
      title={termination ? 'Edit Termination' : 'New Termination'}
      description="The end of one employee's employment and the letter that tells them"
      className="max-w-3xl"
    >
      <div className="space-y-3">
        <EmployeeSelect
          id="termination-employee"
          label="Employee *"
          value={form.employeeId}
          onChange={(employeeId) => update({ employeeId })}
          employees={employees}
        />
        <Field label="Title *" htmlFor="termination-title">
          <Input id="termination-title" value={form.title} onChange={(e) => update({ title: e.target.value })} />
        </Field>
        <Field label="Effective Date *" htmlFor="termination-date">
          <Input
            id="termination-date"
            type="date"
            value={form.effectiveDate}
            onChange={(e) => update({ effectiveDate: e.target.value })}
          />
        </Field>
        <Field label="UIF employment status" htmlFor="termination-uif-code">
          <Select
            id="termination-uif-code"
            value={form.uifStatusCode}
            onChange={(e) => update({ uifStatusCode: e.target.value })}
          >
            <option value="">Not yet chosen (complete it on the employee's page)</option>
            {TERMINATION_CODES.map(([code, label]) => (
              <option key={code} value={code}>
                {code} {label}
              </option>
            ))}
          </Select>
        </Field>
        <Field label="Reason" htmlFor="termination-reason">
          <Textarea id="termination-reason" rows={3} value={form.reason} onChange={(e) => update({ reason: e.target.value })} />
        </Field>
        <div className="space-y-1">
          <p className="text-sm font-medium">Termination Letter</p>
          <RichTextEditor
            label="Termination Letter"
            placeholder="Write or paste the termination letter here..."
            value={form.letterBody}
            onChange={(letterBody) => update({ letterBody })}
          />
        </div>
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={onClose} disabled={busy}>
            Cancel
          </Button>
          <Button onClick={save} disabled={busy}>
            {busy ? 'Saving...' : termination ? 'Save Changes' : 'Create Termination'}
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
