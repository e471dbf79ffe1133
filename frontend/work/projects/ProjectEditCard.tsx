import { Card, CardContent, Field, Input, Textarea } from '@/core/ui';
import { Select } from '@/core/ui/Select';
import { ProjectDateFields, ProjectManagerField, ProjectPriorityField, ProjectStatusField } from './ProjectFields';
import { clientLabel, type ProjectForm } from './projectRules';
import type { useClients, useEmployees } from '../tasks/useChoices';

/** The details view's editor: every field of the project on one card. */
export default function ProjectEditCard({
  form,
  set,
  clients,
  employees,
  progress,
}: {
  form: ProjectForm;
  set: (patch: Partial<ProjectForm>) => void;
  clients: ReturnType<typeof useClients>['list'];
  employees: ReturnType<typeof useEmployees>['list'];
  progress: number;
}) {
  return (
    <Card>
      <CardContent className="grid gap-4 p-4 sm:grid-cols-2">
        <Field label="Project Name" htmlFor="edit-name">
          <Input id="edit-name" value={form.name} onChange={(e) => set({ name: e.target.value })} />
        </Field>
        <Field label="Client" htmlFor="edit-client">
          <Select id="edit-client" value={form.client_id} onChange={(e) => set({ client_id: e.target.value })}>
            <option value="">Select a client</option>
            {clients.map((c) => (
              <option key={String(c.id)} value={String(c.id)}>
                {clientLabel(c)}
              </option>
            ))}
          </Select>
        </Field>
        <Field label="Description" htmlFor="edit-description" className="sm:col-span-2">
          <Textarea id="edit-description" value={form.description} onChange={(e) => set({ description: e.target.value })} />
        </Field>
        <ProjectManagerField form={form} set={set} idPrefix="edit-" employees={employees} noneLabel="Select a manager" />
        <Field label="Progress (%)" htmlFor="edit-progress">
          <Input
            id="edit-progress"
            type="number"
            min={0}
            max={100}
            value={form.progress}
            onChange={(e) => set({ progress: e.target.value })}
          />
          <div className="mt-1 h-2 rounded bg-muted">
            <div className="h-2 rounded bg-primary" style={{ width: `${progress}%` }} />
          </div>
        </Field>
        <Field label="Hourly Rate" htmlFor="edit-rate">
          <Input
            id="edit-rate"
            type="number"
            min={0}
            step="0.01"
            placeholder="For billing time"
            value={form.hourly_rate}
            onChange={(e) => set({ hourly_rate: e.target.value })}
          />
        </Field>
        <ProjectStatusField form={form} set={set} idPrefix="edit-" />
        <ProjectPriorityField form={form} set={set} idPrefix="edit-" />
        <Field label="Notes" htmlFor="edit-notes" className="sm:col-span-2">
          <Textarea
            id="edit-notes"
            placeholder="Add project notes..."
            value={form.notes}
            onChange={(e) => set({ notes: e.target.value })}
          />
        </Field>
        <ProjectDateFields form={form} set={set} idPrefix="edit-" />
      </CardContent>
    </Card>
  );
}
