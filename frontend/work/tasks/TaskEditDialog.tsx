import { useEffect, useState } from 'react';
import { errorMessage, isStaleVersion } from '@/core/api';
import { useMutation } from '@/core/lib/useMutation';
import { Field, FormDialog, Input } from '@/core/ui';
import { workApi } from '../api';
import type { EmployeeOption, Project } from '../projects/projectRules';
import { TaskFormFields } from './TaskFormFields';
import { editTaskBody, emptyTaskForm, taskToForm, type TaskForm } from './taskForm';
import type { BoardTask } from './taskRules';

export default function TaskEditDialog({
  task,
  portfolioId,
  projects,
  employees,
  onClose,
  onSaved,
}: {
  task: BoardTask | null;
  portfolioId: string | number;
  projects: Project[];
  employees: EmployeeOption[];
  onClose: () => void;
  onSaved: () => void;
}) {
  const [form, setForm] = useState<TaskForm>(() => emptyTaskForm());
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    if (task) {
      setForm(taskToForm(task));
      setError(null);
    }
  }, [task]);
  const save = useMutation(
    async (id: string | number, f: TaskForm, version?: number) =>
      workApi.updateTask(portfolioId, id, { ...editTaskBody(f), version }),
    [portfolioId],
  );
  const set = (patch: Partial<TaskForm>) => setForm((f) => ({ ...f, ...patch }));
  const submit = async () => {
    if (!task) return;
    if (!form.title.trim()) {
      setError('Title is required');
      return;
    }
    const result = await save.run(task.id, form, task.version);
    if (result.ok) {
      onSaved();
      onClose();
    } else if (result.error !== undefined) {
      // Changed elsewhere: the dialog stays open with what was typed.
      setError(isStaleVersion(result.error) ? errorMessage(result.error, 'Failed to update task') : 'Failed to update task');
    }
  };
  return (
    <FormDialog
      open={task !== null}
      title="Edit Task"
      description="Update task details"
      busy={save.pending}
      error={error}
      submitLabel={save.pending ? 'Saving...' : 'Save Changes'}
      onClose={onClose}
      onSubmit={submit}
    >
      <Field label="Title *" htmlFor="edit-task-title">
        <Input
          id="edit-task-title"
          placeholder="Task title"
          value={form.title}
          onChange={(e) => set({ title: e.target.value })}
        />
      </Field>
      <p className="text-xs text-muted-foreground">Only title required. Expand for more fields.</p>
      <TaskFormFields form={form} set={set} projects={projects} employees={employees} edit />
    </FormDialog>
  );
}
