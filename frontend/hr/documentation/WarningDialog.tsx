import { useState } from 'react';
import { Button, Dialog, Field, Input, Textarea } from '@/core/ui';
import { warningsApi, type Warning } from '../documentationApi';
import { selectClass } from '../shared/GenerationMethodStep';
import EmployeeSelect from './EmployeeSelect';
import { useRecordSave } from './useRecordSave';
import {
  emptyWarningForm,
  warningBody,
  warningFormOf,
  warningProblem,
  WARNING_TYPES,
  type Employee,
  type WarningForm,
} from './documentRules';

/** Issues a new warning, or edits one (`warning` set); a failed save keeps what was typed. */
export default function WarningDialog({
  warning,
  employees,
  onClose,
  onSaved,
}: {
  warning: Warning | null;
  employees: Employee[];
  onClose: () => void;
  onSaved: () => void;
}) {
  const [form, setForm] = useState<WarningForm>(() => (warning ? warningFormOf(warning) : emptyWarningForm()));
  const update = (change: Partial<WarningForm>) => setForm((current) => ({ ...current, ...change }));
  const { busy, save: saveRecord } = useRecordSave({
    api: warningsApi,
    noun: 'Warning',
    editingId: warning?.id,
    onSaved,
    onClose,
  });
  const save = () => saveRecord(warningProblem(form), warningBody(form));

  return (
    <Dialog
      open
      onOpenChange={(next) => (!next && !busy ? onClose() : undefined)}
      title={warning ? 'Edit Warning' : 'New Warning'}
      description="A disciplinary warning issued to one employee"
    >
      <div className="space-y-3">
        <EmployeeSelect
          id="warning-employee"
          label="Employee *"
          value={form.employeeId}
          onChange={(employeeId) => update({ employeeId })}
          employees={employees}
        />
        <Field label="Warning Type" htmlFor="warning-type">
          <select
            id="warning-type"
            className={selectClass}
            value={form.warningType}
            onChange={(e) => update({ warningType: e.target.value })}
          >
            {WARNING_TYPES.map(([key, label]) => (
              <option key={key} value={key}>
                {label}
              </option>
            ))}
          </select>
        </Field>
        <Field label="Title *" htmlFor="warning-title">
          <Input id="warning-title" value={form.title} onChange={(e) => update({ title: e.target.value })} />
        </Field>
        <Field label="Description" htmlFor="warning-description">
          <Textarea
            id="warning-description"
            rows={5}
            placeholder="What happened, when, and what is expected from now on"
            value={form.description}
            onChange={(e) => update({ description: e.target.value })}
          />
        </Field>
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={onClose} disabled={busy}>
            Cancel
          </Button>
          <Button onClick={save} disabled={busy}>
            {busy ? 'Saving...' : warning ? 'Save Changes' : 'Create Warning'}
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
