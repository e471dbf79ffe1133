// The task dialogs' form and the bodies they send.
import type { TaskBody } from '../api';
import { toServiceStatus, type BoardTask } from './taskRules';

export interface TaskForm {
  title: string;
  description: string;
  project_id: string;
  assigned_to: string;
  status: string;
  priority: string;
  due_date: string;
  estimated_hours: string;
  /** Shown only: booked hours are the sum of the task's time entries. */
  actual_hours: string;
  /** The task's own hourly rate for billing its time; empty uses the project's. */
  hourly_rate: string;
  progress: string;
  tags: string[];
}

export function emptyTaskForm(status = 'todo', projectId = ''): TaskForm {
  return {
    title: '',
    description: '',
    project_id: projectId,
    assigned_to: '',
    status,
    priority: 'medium',
    due_date: '',
    estimated_hours: '',
    actual_hours: '',
    hourly_rate: '',
    progress: '',
    tags: [],
  };
}

const shown = (n: number) => (n ? String(n) : '');

export function taskToForm(t: BoardTask): TaskForm {
  return {
    title: t.title,
    description: t.description,
    project_id: t.project_id !== undefined ? String(t.project_id) : '',
    assigned_to: t.assignedEmployeeId !== undefined ? String(t.assignedEmployeeId) : '',
    status: t.status,
    priority: t.priority || 'medium',
    due_date: t.dueDate ?? '',
    estimated_hours: shown(t.estimatedHours),
    actual_hours: shown(t.actualHours),
    hourly_rate: t.hourlyRate ?? '',
    progress: shown(t.progress),
    tags: [...t.tags],
  };
}

const idOrNull = (v: string) => (v && Number(v) > 0 ? Number(v) : null);
const hours = (v: string) => {
  const n = Number(v);
  return v.trim() && Number.isFinite(n) && n >= 0 ? n : 0;
};

/** A tag list after adding `text`: trimmed, not empty, not already there. */
export function addTag(tags: string[], text: string): string[] {
  const tag = text.trim();
  return !tag || tags.includes(tag) ? tags : [...tags, tag];
}

export function createTaskBody(f: TaskForm): TaskBody {
  const body: TaskBody = {
    assigned_to: idOrNull(f.assigned_to),
    title: f.title.trim(),
    description: f.description.trim(),
    status: toServiceStatus(f.status),
    priority: f.priority,
    estimated_hours: hours(f.estimated_hours),
    tags: f.tags,
  };
  const project = idOrNull(f.project_id);
  if (project !== null) body.project_id = project;
  if (f.due_date) body.due_date = f.due_date;
  return body;
}

/**
 * Every field of the edit dialog, cleared ones included: an emptied due date, project or
 * assignee is saved as none, emptied hours and progress as 0.
 */
export function editTaskBody(f: TaskForm): TaskBody {
  const progress = Math.round(Number(f.progress));
  return {
    title: f.title.trim(),
    description: f.description.trim(),
    status: toServiceStatus(f.status),
    priority: f.priority,
    project_id: idOrNull(f.project_id),
    assigned_to: idOrNull(f.assigned_to),
    due_date: f.due_date || null,
    estimated_hours: hours(f.estimated_hours),
    hourly_rate: f.hourly_rate.trim() && Number(f.hourly_rate) >= 0 ? f.hourly_rate.trim() : null,
    completion_percentage: f.progress.trim() && Number.isFinite(progress) ? Math.min(100, Math.max(0, progress)) : 0,
    tags: f.tags,
  };
}
