// Tasks: the status names of board and service, BoardTask from a service record, due labels,
// filters, "Mine", the progress a move implies and the board's saved preferences.
import { publicAssetUrl } from '@/core/api';
import { parseLocalDate, toLocalDateString, formatDate } from '@/core/lib/dates';
import { isObject } from '@/core/lib/reply';

export type ClientStatus = 'todo' | 'in_progress' | 'in_review' | 'on_hold' | 'completed';
export type ServiceStatus = 'todo' | 'in_progress' | 'review' | 'cancelled' | 'completed';

export const STATUS_COLUMNS: Array<{ status: ClientStatus; label: string; service: ServiceStatus }> = [
  { status: 'todo', label: 'To Do', service: 'todo' },
  { status: 'in_progress', label: 'In Progress', service: 'in_progress' },
  { status: 'in_review', label: 'In Review', service: 'review' },
  { status: 'on_hold', label: 'On Hold', service: 'cancelled' },
  { status: 'completed', label: 'Completed', service: 'completed' },
];
export const PRIORITIES: Array<[string, string]> = [
  ['urgent', 'Urgent'],
  ['high', 'High'],
  ['medium', 'Medium'],
  ['low', 'Low'],
];

/** A service status as the board names it; anything unknown stays as it is (and shows under To Do). */
export function fromServiceStatus(status: unknown): string {
  const s = String(status ?? '');
  return STATUS_COLUMNS.find((c) => c.service === s)?.status ?? s;
}

export function toServiceStatus(status: string): ServiceStatus {
  return STATUS_COLUMNS.find((c) => c.status === status)?.service ?? (status as ServiceStatus);
}

/** The column a task shows in. */
export function columnOf(status: string): ClientStatus {
  return STATUS_COLUMNS.some((c) => c.status === status) ? (status as ClientStatus) : 'todo';
}

export const statusLabel = (status: string) => STATUS_COLUMNS.find((c) => c.status === status)?.label ?? status;

/** "in_progress" -> "In Progress", "todo" -> "Todo". */
export const statusText = (status: string) =>
  status
    .split('_')
    .map((w) => w.charAt(0).toUpperCase() + w.slice(1))
    .join(' ');

export interface Collaborator {
  id: number | string;
  name: string;
  email?: string;
  profile?: string;
}

export interface BoardTask {
  id: number | string;
  title: string;
  description: string;
  status: string;
  priority: string;
  collaborators: Collaborator[];
  assignee: string;
  assigned_to_id?: number | string;
  /** The employee the task is assigned to (collaborators are users, not employees). */
  assignedEmployeeId?: number | string;
  assigneeInitials: string;
  project: string;
  project_id?: number | string;
  dueDate?: string;
  progress: number;
  estimatedHours: number;
  actualHours: number;
  /** The task's own hourly rate (decimal text), when it overrides the project's. */
  hourlyRate?: string;
  tags: string[];
  creator: string;
  /** Raised by every save; each change names the one it was based on. */
  version?: number;
}

const number = (value: unknown) => {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() ? Number(value) : NaN;
  return Number.isFinite(n) ? n : 0;
};
const text = (value: unknown) => (typeof value === 'string' ? value : value === undefined || value === null ? '' : String(value));
const present = (value: unknown) => value !== undefined && value !== null && value !== '';

export function initials(name: string | undefined | null): string {
  const words = String(name ?? '')
    .trim()
    .split(/\s+/)
    .filter(Boolean);
  if (words.length === 0) return 'UN';
  return words
    .slice(0, 2)
    .map((w) => w.charAt(0).toUpperCase())
    .join('');
}

const TINTS = ['sky', 'emerald', 'amber', 'rose', 'violet', 'pink', 'indigo', 'teal'];
export function tintOf(name: string | undefined | null): string {
  const sum = [...String(name ?? '')].reduce((total, ch) => total + ch.charCodeAt(0), 0);
  return TINTS[sum % TINTS.length];
}

function readTags(value: unknown): string[] {
  if (Array.isArray(value)) return value.map(String);
  if (typeof value === 'string' && value.startsWith('[')) {
    try {
      const parsed: unknown = JSON.parse(value);
      return Array.isArray(parsed) ? parsed.map(String) : [];
    } catch {
      return [];
    }
  }
  return [];
}

function readCollaborators(record: Record<string, unknown>): Collaborator[] {
  const list = Array.isArray(record.collaborators)
    ? record.collaborators
    : Array.isArray(record.assignees)
      ? record.assignees
      : [];
  return list.filter(isObject).map((c) => {
    const profile = text(c.profile || c.profile_image);
    return {
      id: c.id as number,
      name: text(c.name),
      email: text(c.email) || undefined,
      profile: profile ? publicAssetUrl(profile) : undefined,
    };
  });
}

/** A board task from one service record; nothing absent raises an error. */
export function toBoardTask(record: Record<string, unknown>): BoardTask {
  const collaborators = readCollaborators(record);
  const names = collaborators.map((c) => c.name).filter(Boolean);
  const assignedName = text(record.assigned_to_name);
  const assignedId = present(record.assigned_to)
    ? record.assigned_to
    : present(record.assigned_to_id)
      ? record.assigned_to_id
      : collaborators.length === 1
        ? collaborators[0].id
        : undefined;
  return {
    id: record.id as number,
    title: text(record.title),
    description: text(record.description),
    status: fromServiceStatus(record.status),
    priority: text(record.priority) || 'medium',
    collaborators,
    assignee: names.length > 0 ? names.join(', ') : assignedName || 'Unassigned',
    assigned_to_id: assignedId as number | undefined,
    assignedEmployeeId: present(record.assigned_to) ? (record.assigned_to as number) : undefined,
    assigneeInitials: initials(collaborators[0]?.name || assignedName),
    project: text(record.project_name) || 'No Project',
    project_id: present(record.project_id) ? (record.project_id as number) : undefined,
    dueDate: present(record.due_date) ? text(record.due_date) : undefined,
    progress: number(record.completion_percentage),
    estimatedHours: number(record.estimated_hours),
    actualHours: number(record.actual_hours),
    hourlyRate: present(record.hourly_rate) ? text(record.hourly_rate) : undefined,
    tags: readTags(record.tags),
    creator: text(record.created_by_name) || 'Unknown',
    version: typeof record.version === 'number' ? record.version : undefined,
  };
}

/** Overdue once the due day has passed in the user's calendar; a task due today is not. */
export function isTaskOverdue(task: Pick<BoardTask, 'dueDate' | 'status'>, now: Date = new Date()): boolean {
  const due = parseLocalDate(task.dueDate ?? '');
  if (!due || task.status === 'completed') return false;
  return toLocalDateString(due) < toLocalDateString(now);
}

const dayNumber = (d: Date) => Math.round(Date.UTC(d.getFullYear(), d.getMonth(), d.getDate()) / 86_400_000);

export function relativeDueLabel(due: string | undefined | null, now: Date = new Date()): string {
  if (!due) return 'No date';
  const date = parseLocalDate(due) ?? (Number.isNaN(new Date(due).getTime()) ? null : new Date(due));
  if (!date) return due;
  const d = dayNumber(date) - dayNumber(now);
  if (d === 0) return 'Today';
  if (d === 1) return 'Tomorrow';
  if (d === -1) return 'Yesterday';
  if (d >= 2 && d <= 7) return `In ${d} days`;
  if (d <= -2 && d >= -7) return `${-d} days ago`;
  if (d < -7) return `Overdue ${-d}d`;
  return formatDate(date);
}

export interface SignedInUser {
  id?: string | number;
  name?: string;
  first_name?: string;
  last_name?: string;
}

/**
 * The signed-in user's tasks: a collaborator with the user's id, else one whose name is exactly
 * the user's (any case), else an assignee text that lists exactly that name.
 */
export function isMine(task: BoardTask, user: SignedInUser | null | undefined): boolean {
  if (!user) return false;
  const name = (user.name || `${user.first_name ?? ''} ${user.last_name ?? ''}`).trim().toLowerCase();
  const id = Number(user.id);
  if (
    task.collaborators.some((c) => (Number.isFinite(id) && Number(c.id) === id) || (name && c.name.trim().toLowerCase() === name))
  )
    return true;
  if (!name) return false;
  return task.assignee
    .split(',')
    .map((part) => part.trim().toLowerCase())
    .includes(name);
}

export interface TaskFilters {
  projectFilter: string;
  statusFilter: string;
  priorityFilter: string;
  searchTerm: string;
  assignedToMeOnly: boolean;
}

export function filterTasks(tasks: BoardTask[], f: TaskFilters, user: SignedInUser | null | undefined): BoardTask[] {
  const needle = f.searchTerm.trim().toLowerCase();
  return tasks.filter((t) => {
    if (needle && ![t.title, t.description, t.assignee].some((v) => (v ?? '').toLowerCase().includes(needle))) return false;
    if (f.projectFilter !== 'all') {
      const matches = t.project_id !== undefined ? String(t.project_id) === f.projectFilter : t.project === f.projectFilter;
      if (!matches) return false;
    }
    if (f.statusFilter !== 'all' && t.status !== f.statusFilter) return false;
    if (f.priorityFilter !== 'all' && t.priority !== f.priorityFilter) return false;
    if (f.assignedToMeOnly && !isMine(t, user)) return false;
    return true;
  });
}

/** The progress a drop onto `target` implies. */
export function progressAfterDrop(target: string, progress: number): number {
  if (target === 'in_progress' && progress === 0) return 25;
  if (target === 'completed') return 100;
  if (target === 'todo') return 0;
  if (target === 'in_review' && progress < 75) return 75;
  return progress;
}

/** The task after a status change: a given progress is taken as it is, 0 included. */
export function withStatus(task: BoardTask, status: string, progress?: number): BoardTask {
  return { ...task, status, progress: progress === undefined ? task.progress : progress };
}

export type ViewKind = 'list' | 'board' | 'calendar';
export interface BoardPrefs extends TaskFilters {
  activeView: ViewKind;
}
export const DEFAULT_PREFS: BoardPrefs = {
  activeView: 'list',
  projectFilter: 'all',
  statusFilter: 'all',
  priorityFilter: 'all',
  searchTerm: '',
  assignedToMeOnly: false,
};

export const prefsKey = (portfolioId: unknown) =>
  portfolioId === undefined || portfolioId === null || portfolioId === ''
    ? 'vessra.tasks.prefs'
    : `vessra.tasks.prefs.${String(portfolioId)}`;

/** Stored preferences over the defaults; values of the wrong type are ignored. */
export function readPrefs(stored: string | null): BoardPrefs {
  const prefs = { ...DEFAULT_PREFS };
  let parsed: unknown;
  try {
    parsed = stored ? JSON.parse(stored) : null;
  } catch {
    return prefs;
  }
  if (!isObject(parsed)) return prefs;
  if (parsed.activeView === 'list' || parsed.activeView === 'board' || parsed.activeView === 'calendar')
    prefs.activeView = parsed.activeView;
  for (const key of ['projectFilter', 'statusFilter', 'priorityFilter', 'searchTerm'] as const)
    if (typeof parsed[key] === 'string') prefs[key] = parsed[key] as string;
  if (typeof parsed.assignedToMeOnly === 'boolean') prefs.assignedToMeOnly = parsed.assignedToMeOnly;
  return prefs;
}

export interface PortfolioUser {
  id: number | string;
  name: string;
  profile?: string;
}

/** One entry per user id, named by name, else first and last name, else e-mail, else "User {id}". */
export function portfolioUsers(records: Record<string, unknown>[]): PortfolioUser[] {
  const seen = new Set<string>();
  const out: PortfolioUser[] = [];
  for (const r of records) {
    const id = r.user_id ?? r.id;
    if (!present(id) || seen.has(String(id))) continue;
    seen.add(String(id));
    const full = `${text(r.first_name)} ${text(r.last_name)}`.trim();
    const profile = text(r.profile_image || r.avatar_url);
    out.push({
      id: id as number,
      name: text(r.name) || full || text(r.email) || `User ${String(id)}`,
      profile: profile ? publicAssetUrl(profile) : undefined,
    });
  }
  return out;
}

/** The collaborators after choosing `user` in the assignee menu: added, or removed when present. */
export function toggleCollaborator(current: Collaborator[], user: PortfolioUser): Collaborator[] {
  return current.some((c) => String(c.id) === String(user.id))
    ? current.filter((c) => String(c.id) !== String(user.id))
    : [...current, { id: user.id, name: user.name, profile: user.profile }];
}

export function withCollaborators(task: BoardTask, collaborators: Collaborator[]): BoardTask {
  return {
    ...task,
    collaborators,
    assignee: collaborators.length > 0 ? collaborators.map((c) => c.name).join(', ') : 'Unassigned',
    assigned_to_id: collaborators.length === 1 ? collaborators[0].id : task.assigned_to_id,
    assigneeInitials: initials(collaborators[0]?.name),
  };
}

/**
 * What the inline due-date field saves when its text becomes `value`: a date only once it is
 * complete, real and within 1900–2199 (a date field typed digit by digit passes through years
 * such as 0002 and 0020), and only when it differs from the stored one; undefined sends nothing.
 * Clearing is saved when the field is left empty (`leaving`), never while typing.
 */
export function dueDateToSave(value: string, stored: string | undefined, leaving = false): string | null | undefined {
  const text = value.trim();
  if (!text) return leaving && stored ? null : undefined;
  if (!/^\d{4}-\d{2}-\d{2}$/.test(text) || !parseLocalDate(text)) return undefined;
  const year = Number(text.slice(0, 4));
  if (year < 1900 || year > 2199) return undefined;
  return text === stored ? undefined : text;
}
