import { useState } from 'react';
import { errorMessage } from '@/core/api';
import { useMutation } from '@/core/lib/useMutation';
import { Button, Field, FormDialog, Input, Textarea } from '@/core/ui';
import { workApi } from '../api';
import { ClientChooser } from './ClientChooser';
import { ProjectDateFields, ProjectManagerField, ProjectPriorityField, ProjectStatusField } from './ProjectFields';
import { emptyProjectForm, projectBody, projectFormProblem, type ProjectForm } from './projectRules';
import { useClients, useEmployees } from '../tasks/useChoices';

export default function ProjectCreateDialog({
  open,
  portfolioId,
  onClose,
  onCreated,
}: {
  open: boolean;
  portfolioId: string | number;
  onClose: () => void;
  onCreated: () => void;
}) {
  const [form, setForm] = useState<ProjectForm>(() => emptyProjectForm());
  const [showFull, setShowFull] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const clients = useClients(portfolioId, open);
  const employees = useEmployees(portfolioId, open);
  const create = useMutation((body: ReturnType<typeof projectBody>) => workApi.createProject(portfolioId, body), [portfolioId]);
  const set = (patch: Partial<ProjectForm>) => setForm((f) => ({ ...f, ...patch }));

  const close = () => {
    setForm(emptyProjectForm());
    setShowFull(false);
    setError(null);
    onClose();
  };

  const submit = async () => {
    const problem = projectFormProblem(form);
    if (problem) {
      setError(problem);
      return;
    }
    setError(null);
    const result = await create.run(projectBody(form, 'create'));
    if (result.ok) {
      close();
      onCreated();
    } else if (result.error !== undefined)
      // The service's reason (a budget out of range, dates out of order) says what to change.
      setError(`Failed to create project: ${errorMessage(result.error, 'please try again.')}`);
  };

  return (
    <FormDialog
      open={open}
      title="Create New Project"
      busy={create.pending}
      error={error}
      submitLabel={create.pending ? 'Creating...' : 'Create Project'}
      onClose={close}
      onSubmit={submit}
    >
      <Field label="Project Name *" htmlFor="project-name">
        <Input
          id="project-name"
          placeholder="Enter project name"
          value={form.name}
          onChange={(e) => set({ name: e.target.value })}
        />
      </Field>
      <p className="text-xs text-muted-foreground">Only name is required. Add more details in Advanced if needed.</p>
      <Button variant="outline" size="sm" onClick={() => setShowFull((s) => !s)}>
        {showFull ? 'Hide Full' : 'Show Full'}
      </Button>
      {showFull ? (
        <div className="grid gap-3 sm:grid-cols-2">
          <ProjectStatusField form={form} set={set} idPrefix="project-" />
          <ProjectPriorityField form={form} set={set} idPrefix="project-" />
          <Field label="Client" htmlFor="project-client" className="sm:col-span-2">
            <ClientChooser
              id="project-client"
              clients={clients.list}
              value={form.client_id}
              onChange={(client_id) => set({ client_id })}
            />
          </Field>
          <ProjectManagerField
            form={form}
            set={set}
            idPrefix="project-"
            employees={employees.list}
            noneLabel="No manager"
            className="sm:col-span-2"
          />
          <ProjectDateFields form={form} set={set} idPrefix="project-" />
          <Field label="Budget" htmlFor="project-budget">
            <Input
              id="project-budget"
              type="number"
              min={0}
              step="0.01"
              value={form.budget}
              onChange={(e) => set({ budget: e.target.value })}
            />
          </Field>
          <Field label="Hourly Rate" htmlFor="project-rate">
            <Input
              id="project-rate"
              type="number"
              min={0}
              step="0.01"
              placeholder="For billing time"
              value={form.hourly_rate}
              onChange={(e) => set({ hourly_rate: e.target.value })}
            />
          </Field>
          <Field label="Description" htmlFor="project-description" className="sm:col-span-2">
            <Textarea
              id="project-description"
              placeholder="Describe the project..."
              value={form.description}
              onChange={(e) => set({ description: e.target.value })}
            />
          </Field>
        </div>
      ) : null}
    </FormDialog>
  );
}
