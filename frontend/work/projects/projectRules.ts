// Projects: labels, the overdue rule, the choosers' texts and the bodies the dialogs send.
import { addDays, parseLocalDate, toLocalDateString } from '@/core/lib/dates';

export interface Project {
  id: number | string;
  name?: string;
  description?: string;
  status?: string;
  priority?: string;
  start_date?: string | null;
  end_date?: string | null;
  deadline?: string | null;
  client_id?: number | null;
  client_name?: string;
  manager_id?: number | null;
  project_manager_name?: string;
  budget?: number;
  /** Decimal text, two places: the rate billed for the project's time. */
  hourly_rate?: string;
  notes?: string;
  progress_percentage?: number;
  total_tasks?: number;
  completed_tasks?: number;
  pending_tasks?: number;
  overdue_tasks?: number;
  /** Raised by every save; an update names the one it was based on. */
  version?: number;
}

export interface ProjectBody {
  client_id: number | null;
  name: string;
  description: string;
  status: string;
  priority: string;
  start_date: string | null;
  end_date: string | null;
  deadline: string | null;
  budget?: number;
  manager_id: number | null;
  notes: string;
  hourly_rate?: string;
  progress_percentage?: number;
}

export const PROJECT_STATUSES: Array<[string, string]> = [
  ['active', 'Active'],
  ['planning', 'Planning'],
  ['on_hold', 'On Hold'],
  ['completed', 'Completed'],
  ['cancelled', 'Cancelled'],
];
export const PROJECT_PRIORITIES: Array<[string, string]> = [
  ['low', 'Low'],
  ['medium', 'Medium'],
  ['high', 'High'],
  ['urgent', 'Urgent'],
];

export const projectStatus = (p: Project) => String(p.status || 'active').toLowerCase();

/**
 * Overdue once the deadline's day has passed in the user's own calendar: a deadline of today is
 * not overdue yet. Completed projects never are; cancelled and on-hold ones can be.
 */
export function isProjectOverdue(project: Project, now: Date = new Date()): boolean {
  const deadline = parseLocalDate(project.deadline ?? '');
  if (!deadline || projectStatus(project) === 'completed') return false;
  return toLocalDateString(deadline) < toLocalDateString(now);
}

export function projectFigures(projects: Project[], now: Date = new Date()) {
  return {
    active: projects.filter((p) => String(p.status ?? '').toLowerCase() === 'active').length,
    completed: projects.filter((p) => String(p.status ?? '').toLowerCase() === 'completed').length,
    overdue: projects.filter((p) => isProjectOverdue(p, now)).length,
  };
}

/** "on_hold" -> "On hold": the first underscore a space, the first letter in upper case. */
export function statusBadge(status: string | undefined): string {
  const text = String(status || 'active').replace('_', ' ');
  return text.charAt(0).toUpperCase() + text.slice(1);
}

export const capitalise = (text: string | undefined) => (text ? text.charAt(0).toUpperCase() + text.slice(1) : '');

export interface ClientOption {
  id: number | string;
  first_name?: string;
  last_name?: string;
  company?: string;
  company_name?: string;
  email?: string;
  name?: string;
}

export function clientLabel(c: ClientOption): string {
  const person = `${c.first_name ?? ''} ${c.last_name ?? ''}`.trim();
  const company = c.company || c.company_name || '';
  if (company) return person ? `${company} — ${person}` : company;
  return person || c.name || c.email || `Client ${c.id}`;
}

export function searchClients(clients: ClientOption[], search: string): ClientOption[] {
  const needle = search.trim().toLowerCase();
  if (!needle) return clients;
  return clients.filter((c) =>
    [c.first_name, c.last_name, c.company || c.company_name, c.email]
      .map((v) => v ?? '')
      .join(' ')
      .toLowerCase()
      .includes(needle),
  );
}

export interface EmployeeOption {
  id: number | string;
  full_name?: string;
  name?: string;
  first_name?: string;
  last_name?: string;
  email?: string;
}

/** Employees arrive with first and last name (and full_name); never a blank entry in a chooser. */
export function employeeName(e: EmployeeOption): string {
  return e.full_name || e.name || `${e.first_name ?? ''} ${e.last_name ?? ''}`.trim() || e.email || `Employee ${e.id}`;
}

export interface ProjectForm {
  name: string;
  description: string;
  status: string;
  priority: string;
  start_date: string;
  end_date: string;
  deadline: string;
  client_id: string; // '' = no client
  manager_id: string; // '' = no manager
  budget: string;
  /** Hourly rate for billing the project's time; empty is none. */
  hourly_rate: string;
  notes: string;
  progress: string;
}

export function emptyProjectForm(today: Date = new Date()): ProjectForm {
  const inTwoDays = toLocalDateString(addDays(today, 2));
  return {
    name: '',
    description: '',
    status: 'active',
    priority: 'medium',
    start_date: toLocalDateString(today),
    end_date: inTwoDays,
    deadline: inTwoDays,
    client_id: '',
    manager_id: '',
    budget: '',
    hourly_rate: '',
    notes: '',
    progress: '0',
  };
}

export function projectToForm(p: Project): ProjectForm {
  return {
    name: p.name ?? '',
    description: p.description ?? '',
    status: projectStatus(p),
    priority: p.priority || 'medium',
    start_date: p.start_date ?? '',
    end_date: p.end_date ?? '',
    deadline: p.deadline ?? '',
    client_id: p.client_id ? String(p.client_id) : '',
    manager_id: p.manager_id ? String(p.manager_id) : '',
    budget: p.budget ? String(p.budget) : '',
    hourly_rate: p.hourly_rate && Number(p.hourly_rate) > 0 ? p.hourly_rate : '',
    notes: p.notes ?? '',
    progress: String(p.progress_percentage ?? 0),
  };
}

const idOrNull = (v: string) => (v && Number.isFinite(Number(v)) && Number(v) > 0 ? Number(v) : null);

/** Progress from the field: unreadable is 0, kept within 0 to 100. */
export function readProgress(text: string): number {
  const n = Math.round(Number(text));
  return Number.isFinite(n) ? Math.min(100, Math.max(0, n)) : 0;
}

/** The body of a create or update: the client and manager the user chose (none when none), dates cleared as null. */
export function projectBody(form: ProjectForm, mode: 'create' | 'update'): ProjectBody {
  const body: ProjectBody = {
    name: form.name.trim(),
    description: form.description.trim(),
    status: form.status,
    priority: form.priority,
    start_date: form.start_date || null,
    end_date: form.end_date || null,
    deadline: form.deadline || null,
    client_id: idOrNull(form.client_id),
    manager_id: idOrNull(form.manager_id),
    notes: form.notes,
    hourly_rate: form.hourly_rate.trim() || '0',
  };
  if (mode === 'create') body.budget = form.budget.trim() && Number.isFinite(Number(form.budget)) ? Number(form.budget) : 0;
  else body.progress_percentage = readProgress(form.progress);
  return body;
}

const isAmount = (text: string) => !text.trim() || (/^\d+(\.\d{1,2})?$/.test(text.trim()) && Number.isFinite(Number(text)));

/** What keeps the form from being saved, in words; null when it can be sent. */
export function projectFormProblem(form: ProjectForm): string | null {
  if (!form.name.trim()) return 'Project name is required';
  if (form.start_date && form.end_date && form.end_date < form.start_date)
    return 'The end date may not be before the start date.';
  if (!isAmount(form.budget)) return 'Enter the budget as an amount in rand, such as 15000 or 15000.50.';
  if (!isAmount(form.hourly_rate)) return 'Enter the hourly rate as an amount in rand, such as 450 or 450.50.';
  return null;
}
