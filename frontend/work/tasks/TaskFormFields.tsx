import { useState } from 'react';
import { Plus, X } from 'lucide-react';
import { Button, Field, Input, Textarea } from '@/core/ui';
import { Badge } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { employeeName, type EmployeeOption, type Project } from '../projects/projectRules';
import { addTag, type TaskForm } from './taskForm';
import { PRIORITIES, STATUS_COLUMNS } from './taskRules';

/** The fields both task dialogs show past the title. */
export function TaskFormFields({
  form,
  set,
  projects,
  employees,
  edit,
}: {
  form: TaskForm;
  set: (patch: Partial<TaskForm>) => void;
  projects: Project[];
  employees: EmployeeOption[];
  edit: boolean;
}) {
  const [tag, setTag] = useState('');
  const add = () => {
    set({ tags: addTag(form.tags, tag) });
    setTag('');
  };
  const prefix = edit ? 'edit-task' : 'new-task';
  return (
    <div className="grid gap-3 sm:grid-cols-2">
      <Field label="Description" htmlFor={`${prefix}-description`} className="sm:col-span-2">
        <Textarea
          id={`${prefix}-description`}
          placeholder={edit ? 'Describe task...' : 'Describe the task details...'}
          value={form.description}
          onChange={(e) => set({ description: e.target.value })}
        />
      </Field>
      <Field label="Project" htmlFor={`${prefix}-project`}>
        <Select id={`${prefix}-project`} value={form.project_id} onChange={(e) => set({ project_id: e.target.value })}>
          <option value="">{edit ? 'Select project' : 'Select a project (optional)'}</option>
          {projects.map((p) => (
            <option key={String(p.id)} value={String(p.id)}>
              {p.name || 'Unnamed Project'}
            </option>
          ))}
        </Select>
      </Field>
      <Field label={edit ? 'Assignee' : 'Assign To'} htmlFor={`${prefix}-assignee`}>
        <Select id={`${prefix}-assignee`} value={form.assigned_to} onChange={(e) => set({ assigned_to: e.target.value })}>
          <option value="">{edit ? 'Select assignee' : 'Select an assignee (optional)'}</option>
          {employees.map((e) => (
            <option key={String(e.id)} value={String(e.id)}>
              {employeeName(e)}
            </option>
          ))}
        </Select>
      </Field>
      <Field label="Status" htmlFor={`${prefix}-status`}>
        <Select id={`${prefix}-status`} value={form.status} onChange={(e) => set({ status: e.target.value })}>
          {STATUS_COLUMNS.map((c) => (
            <option key={c.status} value={c.status}>
              {c.label}
            </option>
          ))}
        </Select>
      </Field>
      <Field label="Priority" htmlFor={`${prefix}-priority`}>
        <Select id={`${prefix}-priority`} value={form.priority} onChange={(e) => set({ priority: e.target.value })}>
          {PRIORITIES.map(([value, label]) => (
            <option key={value} value={value}>
              {label}
            </option>
          ))}
        </Select>
        <p className="text-xs">
          Preview: <Badge>{form.priority}</Badge>
        </p>
      </Field>
      <Field label="Due Date" htmlFor={`${prefix}-due`}>
        <Input id={`${prefix}-due`} type="date" value={form.due_date} onChange={(e) => set({ due_date: e.target.value })} />
      </Field>
      <Field label="Estimated Hours" htmlFor={`${prefix}-estimate`}>
        <Input
          id={`${prefix}-estimate`}
          type="number"
          min={0}
          step={0.5}
          placeholder="0.0"
          value={form.estimated_hours}
          onChange={(e) => set({ estimated_hours: e.target.value })}
        />
      </Field>
      {edit ? (
        <>
          <Field label="Actual Hours (booked)" htmlFor={`${prefix}-actual`}>
            <Input id={`${prefix}-actual`} readOnly value={form.actual_hours || '0'} />
          </Field>
          <Field label="Hourly Rate" htmlFor={`${prefix}-rate`}>
            <Input
              id={`${prefix}-rate`}
              type="number"
              min={0}
              step={0.01}
              placeholder="Project's rate"
              value={form.hourly_rate}
              onChange={(e) => set({ hourly_rate: e.target.value })}
            />
          </Field>
          <Field label="Progress %" htmlFor={`${prefix}-progress`}>
            <Input
              id={`${prefix}-progress`}
              type="number"
              min={0}
              max={100}
              value={form.progress}
              onChange={(e) => set({ progress: e.target.value })}
            />
          </Field>
        </>
      ) : null}
      <Field label="Tags" htmlFor={`${prefix}-tag`} className="sm:col-span-2">
        <div className="flex gap-2">
          <Input
            id={`${prefix}-tag`}
            placeholder="Add a tag..."
            value={tag}
            onChange={(e) => setTag(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter') {
                e.preventDefault();
                add();
              }
            }}
          />
          <Button variant="outline" size="icon" aria-label="Add tag" onClick={add}>
            <Plus className="h-4 w-4" aria-hidden="true" />
          </Button>
        </div>
        <div className="flex flex-wrap gap-1">
          {form.tags.map((t) => (
            <Badge key={t}>
              {t}
              <button
                type="button"
                className="ml-1"
                aria-label={`Remove tag ${t}`}
                onClick={() => set({ tags: form.tags.filter((x) => x !== t) })}
              >
                <X className="h-3 w-3" aria-hidden="true" />
              </button>
            </Badge>
          ))}
        </div>
        <p className="text-xs text-muted-foreground">
          {edit ? 'Press Enter or + to add tag' : 'Press Enter or click + to add tags'}
        </p>
      </Field>
    </div>
  );
}
