import { useEffect, useMemo, useState } from 'react';
import { Link, useNavigate, useParams, useSearchParams } from 'react-router';
import { ArrowLeft } from 'lucide-react';
import { errorMessage, isStaleVersion } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import { Button } from '@/core/ui';
import { Badge, ErrorBanner, Skeleton, SuccessBanner } from '@/core/ui/Feedback';
import { workApi } from '../api';
import ProjectEditCard from './ProjectEditCard';
import ProjectOverview from './ProjectOverview';
import {
  capitalise,
  isProjectOverdue,
  projectBody,
  projectFormProblem,
  projectToForm,
  readProgress,
  type ProjectForm,
} from './projectRules';
import { useClients, useEmployees } from '../tasks/useChoices';
import { Permitted } from '@/core/permissions/PermissionState';

export default function ProjectDetailsView() {
  const { projectId } = useParams();
  const [search] = useSearchParams();
  const navigate = useNavigate();
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const ready = portfolioId !== undefined && projectId !== undefined;

  const project = useResource(
    ready
      ? () =>
          workApi.projectRecord(portfolioId, projectId).catch(() => {
            // The page says "Project not found" under the banner; the banner says what failed.
            throw new Error('Failed to load project');
          })
      : null,
    [portfolioId, projectId],
    { errorMessage: 'Failed to load project' },
  );
  const tasks = useResource(
    ready && project.data
      ? async () => (await workApi.listTasks(portfolioId)).filter((t) => String(t.project_id) === String(projectId))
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
    (f: ProjectForm, version?: number) =>
      workApi.updateProject(portfolioId!, projectId!, { ...projectBody(f, 'update'), version }),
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
    const problem = projectFormProblem(form);
    if (problem) {
      setMessage({ error: problem });
      return;
    }
    setMessage({});
    const result = await save.run(form, p.version);
    if (result.ok) {
      setMessage({ success: 'Project updated successfully' });
      setEditing(false);
      project.reload();
    } else if (result.error !== undefined) {
      // Changed elsewhere: the form stays open with what was typed.
      // Changed elsewhere, or refused for a reason (dates, budget): the service's own words.
      const why = errorMessage(result.error, '');
      setMessage({
        error: isStaleVersion(result.error) ? why : why ? `Failed to update project: ${why}` : 'Failed to update project',
      });
    }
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
            <Permitted permission="Project.update">
              <Button variant="outline" onClick={() => setEditing(true)}>
                Edit Project
              </Button>
            </Permitted>
          )}
          <Button onClick={() => navigate(`/tasks?view=board&project=${p.id}`)}>Open Board</Button>
        </div>
      </div>
      <ErrorBanner message={message.error} />
      <SuccessBanner message={message.success} />
      {editing ? (
        <ProjectEditCard form={form} set={set} clients={clients.list} employees={employees.list} progress={progress} />
      ) : (
        <ProjectOverview project={p} progress={progress} tasks={taskList} />
      )}
    </div>
  );
}
