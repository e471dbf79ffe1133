// Projects, tasks and what their views choose from (clients, employees, members, roles).
import { http, seg, withQuery } from '@/core/api';
import { replyData } from '@/core/api/contract';
import type { components } from '@/core/api/generated/contract';
import { isObject, pickArray, pickObject } from '@/core/lib/reply';
import type { Project, ProjectBody } from './projects/projectRules';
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
  getProjects: (p: Id) => http.request(`${base(p)}/projects`),
  getProject: (p: Id, id: Id) => http.request(projectPath(p, id)),
  createProject: (p: Id, body: ProjectBody) => http.sendJson('POST', `${base(p)}/projects`, body),
  updateProject: (p: Id, id: Id, body: Partial<ProjectBody> & Versioned) => http.sendJson('PATCH', projectPath(p, id), body),
  /** The service checks that the project belongs to this portfolio and that the caller may delete there. */
  deleteProjectById: (p: Id, id: Id) =>
    http.request(withQuery(`/projects/${seg(id)}`, { portfolio_id: p }), { method: 'DELETE' }),

  getTasks: (p: Id) => http.request(`${base(p)}/tasks`),
  createTask: (p: Id, body: TaskBody) => http.sendJson('POST', `${base(p)}/tasks`, body),
  updateTask: (p: Id, id: Id, body: TaskBody) => http.sendJson('PATCH', taskPath(p, id), body),
  updateTaskStatus: (p: Id, id: Id, body: { status: ServiceStatus; completion_percentage?: number } & Versioned) =>
    http.sendJson('PATCH', `${taskPath(p, id)}/status`, body),
  updateTaskPriority: (p: Id, id: Id, priority: string, version?: number) =>
    http.sendJson('PATCH', `${taskPath(p, id)}/priority`, { priority, version }),
  updateTaskDueDate: (p: Id, id: Id, dueDate: string | null, version?: number) =>
    http.sendJson('PATCH', `${taskPath(p, id)}/due-date`, { due_date: dueDate, version }),
  patchPortfolioTaskCollaborators: (p: Id, id: Id, userIds: number[]) =>
    http.sendJson('PATCH', `${taskPath(p, id)}/collaborators`, { user_ids: userIds }),
  deleteTask: (p: Id, id: Id) => http.request(taskPath(p, id), { method: 'DELETE' }),

  getClients: (p: Id) => http.request(`${base(p)}/clients`),
  getEmployees: (p: Id) => http.request(`${base(p)}/employees`),
  getPortfolioUsers: (p: Id) => http.request(`${base(p)}/users`),
  getRoles: (p: Id) => http.request(`${base(p)}/roles`),
  /** The same body as the members view: the role is one field, the role's id. */
  inviteUserToPortfolio: (p: Id, email: string, roleId?: Id) =>
    http.sendJson('POST', `${base(p)}/invite`, roleId ? { email, role_id: Number(roleId) } : { email }),
};

export function readProjects(reply: unknown): Project[] {
  return pickArray<Project>(reply, 'data.projects', 'message.projects', 'projects');
}

export function readProject(reply: unknown): Project | undefined {
  return pickObject<Project>(reply, 'data.project', 'message.project', 'project');
}

/** The version of the task a successful change replied with. */
export function readTaskVersion(reply: unknown): number | undefined {
  const task = pickObject<Record<string, unknown>>(reply, 'data.task', 'message.task', 'task');
  return typeof task?.version === 'number' ? task.version : undefined;
}

export function readTaskRecords(reply: unknown): Record<string, unknown>[] {
  return pickArray<Record<string, unknown>>(reply, 'data.tasks', 'message.tasks', 'tasks').filter(isObject);
}

export function readList<T = Record<string, unknown>>(reply: unknown, key: string): T[] {
  return pickArray<T>(reply, `data.${key}`, `message.${key}`, key);
}

export function readRoles(reply: unknown): Array<{ id: Id; name?: string; base_role?: string }> {
  return pickArray(reply, 'data.items', 'message.items', 'data.roles', 'roles', 'items');
}
