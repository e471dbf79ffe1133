// Projects, tasks and what their views choose from (clients, employees, members, roles).
import { http, seg, withQuery } from '@/core/api';
import { replyData, replyOutcome, type Client as ClientRecord, type Employee as EmployeeRecord } from '@/core/api/contract';
import type { components } from '@/core/api/generated/contract';
import { pickArray } from '@/core/lib/reply';
import type { ProjectBody } from './projects/projectRules';
import type { ServiceStatus } from './tasks/taskRules';

type Id = string | number;

/** A project and a task exactly as the service sends them. */
export type ProjectRecord = components['schemas']['Project'];
export type TaskRecord = components['schemas']['Task'];

const base = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}`;
const projectPath = (portfolioId: Id, projectId: Id) => `${base(portfolioId)}/projects/${seg(projectId)}`;
const taskPath = (portfolioId: Id, taskId: Id) => `${base(portfolioId)}/tasks/${seg(taskId)}`;

export interface TaskBody {
  project_id?: number | null;
  assigned_to?: number | null;
  title?: string;
  description?: string;
  status?: ServiceStatus;
  priority?: string;
  due_date?: string | null;
  estimated_hours?: number;
  /** Overrides the project's (and client's) hourly rate when the task's time is invoiced. */
  hourly_rate?: string | null;
  completion_percentage?: number;
  tags?: string[];
  /** The version the change is based on (409 when the task changed since). */
  version?: number;
}

/** Every change to a task replies with the task as it now stands (its new version with it). */
async function taskReply(
  operation:
    'createTask' | 'updateTask' | 'updateTaskStatus' | 'updateTaskPriority' | 'updateTaskDueDate' | 'setTaskCollaborators',
  pending: Promise<unknown>,
  fallback: string,
): Promise<TaskRecord> {
  // All of them share one reply; the union of their ids would widen it to nothing.
  return (await replyData(operation as 'updateTask', pending, fallback)).task;
}

/** What the board's quick changes send: the change and the version it is based on. */
interface Versioned {
  version?: number;
}

export const workApi = {
  /** The business's projects, typed; a refusal throws with the service's message. */
  listProjects: async (p: Id): Promise<ProjectRecord[]> =>
    (await replyData('listProjects', http.request(`${base(p)}/projects`), 'Failed to load projects')).projects,
  projectRecord: async (p: Id, id: Id): Promise<ProjectRecord> =>
    (await replyData('getProject', http.request(projectPath(p, id)), 'Failed to load project')).project,
  /** The business's tasks, typed (booked hours are the sum of their time entries). */
  listTasks: async (p: Id): Promise<TaskRecord[]> =>
    (await replyData('listTasks', http.request(`${base(p)}/tasks`), 'Failed to load tasks')).tasks,
  createProject: async (p: Id, body: ProjectBody): Promise<ProjectRecord> =>
    (await replyData('createProject', http.sendJson('POST', `${base(p)}/projects`, body), 'Failed to create project')).project,
  updateProject: async (p: Id, id: Id, body: Partial<ProjectBody> & Versioned): Promise<ProjectRecord> =>
    (await replyData('updateProject', http.sendJson('PATCH', projectPath(p, id), body), 'Failed to update project')).project,
  /** The service checks that the project belongs to this portfolio and that the caller may delete there. */
  deleteProjectById: (p: Id, id: Id) =>
    replyOutcome(
      http.request(withQuery(`/projects/${seg(id)}`, { portfolio_id: p }), { method: 'DELETE' }),
      'Failed to delete project',
      'Project deleted',
    ),

  createTask: (p: Id, body: TaskBody) =>
    taskReply('createTask', http.sendJson('POST', `${base(p)}/tasks`, body), 'Failed to create task'),
  updateTask: (p: Id, id: Id, body: TaskBody) =>
    taskReply('updateTask', http.sendJson('PATCH', taskPath(p, id), body), 'Failed to update task'),
  updateTaskStatus: (p: Id, id: Id, body: { status: ServiceStatus; completion_percentage?: number } & Versioned) =>
    taskReply('updateTaskStatus', http.sendJson('PATCH', `${taskPath(p, id)}/status`, body), 'Failed to update task status'),
  updateTaskPriority: (p: Id, id: Id, priority: string, version?: number) =>
    taskReply(
      'updateTaskPriority',
      http.sendJson('PATCH', `${taskPath(p, id)}/priority`, { priority, version }),
      'Failed to update priority',
    ),
  updateTaskDueDate: (p: Id, id: Id, dueDate: string | null, version?: number) =>
    taskReply(
      'updateTaskDueDate',
      http.sendJson('PATCH', `${taskPath(p, id)}/due-date`, { due_date: dueDate, version }),
      'Failed to update due date',
    ),
  patchPortfolioTaskCollaborators: (p: Id, id: Id, userIds: number[]) =>
    taskReply(
      'setTaskCollaborators',
      http.sendJson('PATCH', `${taskPath(p, id)}/collaborators`, { user_ids: userIds }),
      'Failed to update user collaborators',
    ),
  deleteTask: (p: Id, id: Id) =>
    replyOutcome(http.request(taskPath(p, id), { method: 'DELETE' }), 'Failed to delete task', 'Task deleted'),

  /** The business's clients and employees to choose from, as the service lists them. */
  listClients: async (p: Id): Promise<ClientRecord[]> =>
    (await replyData('listClients', http.request(`${base(p)}/clients`), 'Failed to load clients')).clients,
  listEmployees: async (p: Id): Promise<EmployeeRecord[]> =>
    (await replyData('listEmployees', http.request(`${base(p)}/employees`), 'Failed to load employees')).employees,
  getPortfolioUsers: (p: Id) => http.request(`${base(p)}/users`),
  getRoles: (p: Id) => http.request(`${base(p)}/roles`),
  /** The same body as the members view: the role is one field, the role's id. */
  inviteUserToPortfolio: (p: Id, email: string, roleId?: Id) =>
    http.sendJson('POST', `${base(p)}/invite`, roleId ? { email, role_id: Number(roleId) } : { email }),
};

export function readList<T = Record<string, unknown>>(reply: unknown, key: string): T[] {
  return pickArray<T>(reply, `data.${key}`, `message.${key}`, key);
}

export function readRoles(reply: unknown): Array<{ id: Id; name?: string; base_role?: string }> {
  return pickArray(reply, 'data.items', 'message.items', 'data.roles', 'roles', 'items');
}
