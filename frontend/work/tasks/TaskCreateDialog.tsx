import { useEffect, useState } from 'react';
import { errorMessage } from '@/core/api';
import { useMutation } from '@/core/lib/useMutation';
import { Button, Field, FormDialog, Input } from '@/core/ui';
import { workApi } from '../api';
import type { EmployeeOption, Project } from '../projects/projectRules';
import { TaskFormFields } from './TaskFormFields';
import { createTaskBody, emptyTaskForm, type TaskForm } from './taskForm';

/** The project a filter names: by id, else by name in any case. */
function projectOfFilter(projects: Project[], filter: string): string {
  if (filter === 'all') return '';
  const found =
    projects.find((p) => String(p.id) === filter) ?? projects.find((p) => (p.name ?? '').toLowerCase() === filter.toLowerCase());
  return found ? String(found.id) : '';
}

export default function TaskCreateDialog({
  open,
  portfolioId,
  status,
  projectFilter,
  projects,
  employees,
  onClose,
  onCreated,
}: {
  open: boolean;
  portfolioId: string | number;
  status: string | null;
  projectFilter: string;
  projects: Project[];
  employees: EmployeeOption[];
  onClose: () => void;
  onCreated: () => void;
}) {
  const [form, setForm] = useState<TaskForm>(() => emptyTaskForm());
  const [showFull, setShowFull] = useState(false);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    if (open) {
      setForm(emptyTaskForm(status ?? 'todo', projectOfFilter(projects, projectFilter)));
      setError(null);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open]);
  const create = useMutation(async (f: TaskForm) => workApi.createTask(portfolioId, createTaskBody(f)), [portfolioId]);
  const set = (patch: Partial<TaskForm>) => setForm((f) => ({ ...f, ...patch }));

  const submit = async () => {
    if (!form.title.trim()) {
      setError('Task title is required');
      return;
    }
    const result = await create.run(form);
    if (!result.ok) {
      // The service's reason (a rate out of range, an unknown project) says what to change.
      if (result.error !== undefined) setError(errorMessage(result.error, 'Failed to create task'));
      return;
    }
    setShowFull(false);
    onClose();
    onCreated();
  };

  return (
    <FormDialog
      open={open}
      title="Create New Task"
      description="Add a new task to your project"
      busy={create.pending}
      error={error}
      submitLabel={create.pending ? 'Creating...' : 'Create Task'}
      submitDisabled={!form.title.trim()}
      onClose={onClose}
      onSubmit={submit}
    >
      <Field label="Task Title *" htmlFor="new-task-title">
        <Input
          id="new-task-title"
          required
          placeholder="Enter task title..."
          value={form.title}
          onChange={(e) => set({ title: e.target.value })}
        />
      </Field>
      <p className="text-xs text-muted-foreground">Only title is required. Click Show Full for more fields.</p>
      <Button variant="outline" size="sm" onClick={() => setShowFull((s) => !s)}>
        {showFull ? 'Hide Full' : 'Show Full'}
      </Button>
      {showFull ? <TaskFormFields form={form} set={set} projects={projects} employees={employees} edit={false} /> : null}
    </FormDialog>
  );
}
