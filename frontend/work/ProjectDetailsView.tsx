import { useEffect, useMemo, useState } from 'react';
import { Link, useNavigate, useParams, useSearchParams } from 'react-router';
import { ArrowLeft } from 'lucide-react';
import { isSuccess, publicAssetUrl } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { asArray, isObject } from '@/core/lib/reply';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardHeader, CardTitle, Field, Input, Textarea } from '@/core/ui';
import { Badge, ErrorBanner, Skeleton, SuccessBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { readProject, readTaskRecords, workApi } from './api';
import {
  PROJECT_PRIORITIES,
  PROJECT_STATUSES,
  capitalise,
  clientLabel,
  employeeName,
  isProjectOverdue,
  projectBody,
  projectToForm,
  readProgress,
  shortDate,
  type Project,
  type ProjectForm,
} from './projectRules';
import { fromServiceStatus, statusText } from './taskRules';
import { useClients, useEmployees } from './useChoices';

export default function ProjectDetailsView() {
  const { projectId } = useParams();
  const [search] = useSearchParams();
  const navigate = useNavigate();
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const ready = portfolioId !== undefined && projectId !== undefined;

  const project = useResource(
    ready
      ? async () => {
          const reply = await workApi.getProject(portfolioId, projectId).catch(() => null);
          if (!isSuccess(reply)) throw new Error('Failed to load project');
          const found = readProject(reply);
          if (!found) throw new Error('Project data missing in response');
          return found;
        }
      : null,
    [portfolioId, projectId],
    { errorMessage: 'Failed to load project' },
  );
  const tasks = useResource(
    ready && project.data
      ? async () => {
          const reply = await workApi.getTasks(portfolioId);
          return isSuccess(reply) ? readTaskRecords(reply).filter((t) => String(t.project_id) === String(projectId)) : [];
        }
      : null,
    [portfolioId, projectId, project.data?.id],
  );
  const clients = useClients(portfolioId);
  const employees = useEmployees(portfolioId);

  const [editing, setEditing] = useState(search.get('edit') === '1');
  const [form, setForm] = useState<ProjectForm | null>(null);
  const [message, setMessage] = useState<{ error?: string; success?: string }>({});
  useEffect(() => {
    if (project.data) setForm(projectToForm(project.data));
  }, [project.data]);

  const save = useMutation(
    async (f: ProjectForm) => {
      const reply = await workApi.updateProject(portfolioId!, projectId!, projectBody(f, 'update'));
      if (!isSuccess(reply)) throw new Error('Failed to update project');
      return reply;
    },
    [portfolioId, projectId],
  );

  const taskList = useMemo(() => (tasks.error ? [] : (tasks.data ?? [])), [tasks.data, tasks.error]);
  if (!ready) return null;
  if (project.loading && !project.data) return <Skeleton className="m-6 h-64" />;
  const p = project.data;
  if (!p || !form) {
    return (
      <div className="space-y-4 p-6">
        <Link to="/projects" className="inline-flex items-center gap-1 text-sm hover:underline">
          <ArrowLeft className="h-4 w-4" aria-hidden="true" /> Back to Projects
        </Link>
        <ErrorBanner message={project.error} />
        <p>Project not found</p>
      </div>
    );
  }

  const set = (patch: Partial<ProjectForm>) => setForm((f) => (f ? { ...f, ...patch } : f));
  const cancel = () => {
    setEditing(false);
    setMessage({});
    setForm(projectToForm(p));
  };
  const submit = async () => {
    setMessage({});
    const result = await save.run(form);
    if (result.ok) {
      setMessage({ success: 'Project updated successfully' });
      setEditing(false);
      project.reload();
    } else if (result.error !== undefined) setMessage({ error: 'Failed to update project' });
  };
  const progress = editing ? readProgress(form.progress) : (p.progress_percentage ?? 0);

  return (
    <div className="space-y-6 p-6">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div className="space-y-1">
          <Link to="/projects" className="inline-flex items-center gap-1 text-sm hover:underline">
            <ArrowLeft className="h-4 w-4" aria-hidden="true" /> Back to Projects
          </Link>
          <h1 className="text-2xl font-semibold">{p.name}</h1>
          <p className="text-sm text-muted-foreground">{p.client_name || 'No client assigned'}</p>
          <div className="flex flex-wrap gap-2">
            <Badge>{capitalise(p.status || 'active')}</Badge>
            {p.priority ? <Badge tone="muted">{capitalise(p.priority)} Priority</Badge> : null}
            {isProjectOverdue(p) ? (
              <Badge className="border-destructive/40 bg-destructive/10 text-destructive">Overdue</Badge>
            ) : null}
          </div>
        </div>
        <div className="flex gap-2">
          {editing ? (
            <>
              <Button variant="outline" onClick={cancel} disabled={save.pending}>
                Cancel
              </Button>
              <Button onClick={() => void submit()} disabled={save.pending}>
                {save.pending ? 'Saving...' : 'Save Changes'}
              </Button>
            </>
          ) : (
            <Button variant="outline" onClick={() => setEditing(true)}>
              Edit Project
            </Button>
          )}
          <Button onClick={() => navigate(`/tasks?view=board&project=${p.id}`)}>Open Board</Button>
        </div>
      </div>
      <ErrorBanner message={message.error} />
      <SuccessBanner message={message.success} />
      {editing ? (
        <EditForm form={form} set={set} clients={clients.list} employees={employees.list} progress={progress} />
      ) : (
        <Overview project={p} progress={progress} tasks={taskList} />
      )}
    </div>
  );
}

function EditForm({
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
        <Field label="Project Manager" htmlFor="edit-manager">
          <Select id="edit-manager" value={form.manager_id} onChange={(e) => set({ manager_id: e.target.value })}>
            <option value="">Select a manager</option>
            {employees.map((e) => (
              <option key={String(e.id)} value={String(e.id)}>
                {employeeName(e)}
              </option>
            ))}
          </Select>
        </Field>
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
        <Field label="Status" htmlFor="edit-status">
          <Select id="edit-status" value={form.status} onChange={(e) => set({ status: e.target.value })}>
            {PROJECT_STATUSES.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </Select>
        </Field>
        <Field label="Priority" htmlFor="edit-priority">
          <Select id="edit-priority" value={form.priority} onChange={(e) => set({ priority: e.target.value })}>
            {PROJECT_PRIORITIES.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </Select>
        </Field>
        <Field label="Notes" htmlFor="edit-notes" className="sm:col-span-2">
          <Textarea
            id="edit-notes"
            placeholder="Add project notes..."
            value={form.notes}
            onChange={(e) => set({ notes: e.target.value })}
          />
        </Field>
        <Field label="Start Date" htmlFor="edit-start">
          <Input id="edit-start" type="date" value={form.start_date} onChange={(e) => set({ start_date: e.target.value })} />
        </Field>
        <Field label="End Date" htmlFor="edit-end">
          <Input id="edit-end" type="date" value={form.end_date} onChange={(e) => set({ end_date: e.target.value })} />
        </Field>
        <Field label="Deadline" htmlFor="edit-deadline">
          <Input id="edit-deadline" type="date" value={form.deadline} onChange={(e) => set({ deadline: e.target.value })} />
        </Field>
      </CardContent>
    </Card>
  );
}

function Avatar({ person }: { person: Record<string, unknown> }) {
  const name = String(person.name ?? '');
  const email = String(person.email ?? '');
  const image = String(person.profile ?? '');
  if (image) return <img src={publicAssetUrl(image)} alt={name || email} className="h-7 w-7 rounded-full" />;
  const letters = (name || email || 'U').slice(0, 2).toUpperCase();
  return (
    <span className="flex h-7 w-7 items-center justify-center rounded-full bg-muted text-xs" title={name || email}>
      {letters}
    </span>
  );
}

function Overview({ project: p, progress, tasks }: { project: Project; progress: number; tasks: Record<string, unknown>[] }) {
  return (
    <div className="grid gap-4 lg:grid-cols-2">
      <Card>
        <CardHeader>
          <CardTitle>Project Details</CardTitle>
        </CardHeader>
        <CardContent>
          <dl className="grid grid-cols-[10rem_1fr] gap-2 text-sm">
            <dt className="text-muted-foreground">Project Name</dt>
            <dd>{p.name}</dd>
            <dt className="text-muted-foreground">Description</dt>
            <dd>{p.description || 'No description provided'}</dd>
            <dt className="text-muted-foreground">Client</dt>
            <dd>{p.client_name || 'No client assigned'}</dd>
            <dt className="text-muted-foreground">Project Manager</dt>
            <dd>{p.project_manager_name || 'No manager assigned'}</dd>
          </dl>
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Progress &amp; Status</CardTitle>
        </CardHeader>
        <CardContent className="space-y-2 text-sm">
          <div className="flex justify-between">
            <span>Progress</span>
            <span>{progress}%</span>
          </div>
          <div className="h-2 rounded bg-muted">
            <div className="h-2 rounded bg-primary" style={{ width: `${progress}%` }} />
          </div>
          <p>Status: {capitalise(p.status || 'active')}</p>
          <p>Priority: {capitalise(p.priority) || 'Not set'}</p>
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Notes</CardTitle>
        </CardHeader>
        <CardContent className="whitespace-pre-wrap text-sm">{p.notes || 'No notes added'}</CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Timeline</CardTitle>
        </CardHeader>
        <CardContent className="space-y-1 text-sm">
          <p>Start Date: {shortDate(p.start_date)}</p>
          <p>End Date: {shortDate(p.end_date)}</p>
          <p>Deadline: {shortDate(p.deadline)}</p>
        </CardContent>
      </Card>
      <Card className="lg:col-span-2">
        <CardHeader>
          <CardTitle>Tasks</CardTitle>
          <p className="text-sm text-muted-foreground">{tasks.length} items</p>
        </CardHeader>
        <CardContent>
          {tasks.length === 0 ? (
            <p className="text-sm text-muted-foreground">No tasks for this project</p>
          ) : (
            <ul className="divide-y divide-border">
              {tasks.map((t) => {
                const people = asArray<Record<string, unknown>>(
                  Array.isArray(t.collaborators) ? t.collaborators : t.assignees,
                ).filter(isObject);
                return (
                  <li key={String(t.id)} className="flex items-center justify-between gap-2 py-2 text-sm">
                    <span>{String(t.title || t.name || 'Untitled')}</span>
                    <span className="flex items-center gap-2">
                      <Badge>{statusText(fromServiceStatus(t.status))}</Badge>
                      {people.slice(0, 3).map((c) => (
                        <Avatar key={String(c.id ?? c.email)} person={c} />
                      ))}
                      {people.length > 3 ? <span>+{people.length - 3}</span> : null}
                    </span>
                  </li>
                );
              })}
            </ul>
          )}
        </CardContent>
      </Card>
      {(p.total_tasks ?? 0) > 0 ? (
        <Card className="lg:col-span-2">
          <CardHeader>
            <CardTitle>Task Summary</CardTitle>
          </CardHeader>
          <CardContent className="flex flex-wrap gap-6 text-sm">
            <span>Total {p.total_tasks}</span>
            <span>Completed {p.completed_tasks ?? 0}</span>
            <span>Pending {p.pending_tasks ?? 0}</span>
            {(p.overdue_tasks ?? 0) > 0 ? <span>Overdue {p.overdue_tasks}</span> : null}
          </CardContent>
        </Card>
      ) : null}
    </div>
  );
}
