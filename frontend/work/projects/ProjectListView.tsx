import { formatDate } from '@/core/lib/dates';
import { useMemo, useState } from 'react';
import { Link, useNavigate } from 'react-router';
import { MoreHorizontal, Plus } from 'lucide-react';
import { errorMessage } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, Dialog, EmptyState, Input, TabStrip } from '@/core/ui';
import { Badge, ErrorBanner, Skeleton } from '@/core/ui/Feedback';
import { Menu, MenuContent, MenuItem, MenuTrigger } from '@/core/ui/Menu';
import { workApi } from '../api';
import ProjectCreateDialog from './ProjectCreateDialog';
import {
  PROJECT_STATUSES,
  capitalise,
  isProjectOverdue,
  projectFigures,
  projectStatus,
  statusBadge,
  type Project,
} from './projectRules';
import { Permitted } from '@/core/permissions/PermissionState';

export default function ProjectListView() {
  const navigate = useNavigate();
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const [tab, setTab] = useState('active');
  const [creating, setCreating] = useState(false);
  const [removing, setRemoving] = useState<Project | null>(null);
  const [confirmText, setConfirmText] = useState('');
  const [removeError, setRemoveError] = useState<string | null>(null);

  const list = useResource(portfolioId === undefined ? null : () => workApi.listProjects(portfolioId), [portfolioId], {
    errorMessage: 'Failed to fetch projects',
  });
  const projects = useMemo(() => list.data ?? [], [list.data]);
  const figures = projectFigures(projects);
  const shown = projects.filter((p) => projectStatus(p) === tab);

  const remove = useMutation((project: Project) => workApi.deleteProjectById(portfolioId!, project.id), [portfolioId]);
  const closeRemove = () => {
    setRemoving(null);
    setConfirmText('');
    setRemoveError(null);
  };
  const confirmRemove = async () => {
    if (!removing) return;
    const result = await remove.run(removing);
    if (result.ok) {
      list.setData((prev) => prev?.filter((p) => p.id !== removing.id));
      closeRemove();
    } else if (result.error !== undefined) setRemoveError(errorMessage(result.error, 'Failed to delete project'));
  };

  if (portfolioId === undefined) return null;
  return (
    <div className="space-y-6 p-6">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">Projects</h1>
          <p className="text-sm text-muted-foreground">Manage and track all your business projects</p>
        </div>
        <Permitted permission="Project.create">
          <Button onClick={() => setCreating(true)}>
            <Plus className="mr-1 h-4 w-4" aria-hidden="true" /> New Project
          </Button>
        </Permitted>
      </div>
      <ErrorBanner message={list.error} />
      <div className="grid gap-4 sm:grid-cols-3">
        {(
          [
            ['Active', figures.active],
            ['Completed', figures.completed],
            ['Overdue', figures.overdue],
          ] as const
        ).map(([label, value]) => (
          <Card key={label}>
            <CardContent className="p-4">
              <p className="text-sm text-muted-foreground">{label}</p>
              <p className="text-2xl font-semibold" data-testid={`figure-${label.toLowerCase()}`}>
                {value}
              </p>
            </CardContent>
          </Card>
        ))}
      </div>
      <TabStrip
        tabs={PROJECT_STATUSES.map(([key, label]) => ({ key, label }))}
        value={tab}
        onChange={setTab}
        label="Project status"
      />
      {list.loading && !list.data ? (
        <div className="grid gap-4 md:grid-cols-2">
          <Skeleton className="h-40" />
          <Skeleton className="h-40" />
        </div>
      ) : shown.length === 0 ? (
        <EmptyState
          title="No projects yet"
          hint="Get started by creating your first project to track progress and manage tasks."
          action={<Button onClick={() => setCreating(true)}>Create Project</Button>}
        />
      ) : (
        <div className="grid gap-4 md:grid-cols-2">
          {shown.map((p) => (
            <ProjectCard
              key={String(p.id)}
              project={p}
              onOpen={() => navigate(`/project/${p.id}`)}
              onEdit={() => navigate(`/project/${p.id}?edit=1`)}
              onDelete={() => setRemoving(p)}
            />
          ))}
        </div>
      )}
      <ProjectCreateDialog open={creating} portfolioId={portfolioId} onClose={() => setCreating(false)} onCreated={list.reload} />
      <Dialog
        open={removing !== null}
        onOpenChange={(next) => (!next && !remove.pending ? closeRemove() : undefined)}
        title="Delete project"
        description={
          <>
            This action is permanent. To confirm, type <strong>delete</strong> below.
          </>
        }
      >
        <div className="space-y-4">
          <Input
            aria-label="Type delete to confirm"
            placeholder="Type delete to confirm"
            value={confirmText}
            onChange={(e) => setConfirmText(e.target.value)}
          />
          <ErrorBanner message={removeError} />
          <div className="flex justify-end gap-2">
            <Button variant="outline" onClick={closeRemove} disabled={remove.pending}>
              Cancel
            </Button>
            <Button
              variant="destructive"
              disabled={remove.pending || confirmText.trim().toLowerCase() !== 'delete'}
              onClick={() => void confirmRemove()}
            >
              {remove.pending ? 'Deleting…' : 'Delete'}
            </Button>
          </div>
        </div>
      </Dialog>
    </div>
  );
}

function ProjectCard({
  project: p,
  onOpen,
  onEdit,
  onDelete,
}: {
  project: Project;
  onOpen: () => void;
  onEdit: () => void;
  onDelete: () => void;
}) {
  const overdue = isProjectOverdue(p);
  const progress = p.progress_percentage ?? 0;
  return (
    <Card data-testid="project-card">
      <CardContent className="space-y-3 p-4">
        <div className="flex items-start justify-between gap-2">
          <Link to={`/project/${p.id}`} className="text-lg font-semibold hover:underline">
            {p.name || 'Untitled'}
          </Link>
          <Menu>
            <MenuTrigger asChild>
              <Button variant="ghost" size="icon" aria-label={`Actions for ${p.name ?? 'project'}`}>
                <MoreHorizontal className="h-4 w-4" aria-hidden="true" />
              </Button>
            </MenuTrigger>
            <MenuContent>
              <MenuItem onSelect={onOpen}>View Details</MenuItem>
              <Permitted permission="Project.update">
                <MenuItem onSelect={onEdit}>Edit Project</MenuItem>
              </Permitted>
              <Permitted permission="Project.delete">
                <MenuItem onSelect={onDelete} className="text-destructive">
                  Delete
                </MenuItem>
              </Permitted>
            </MenuContent>
          </Menu>
        </div>
        <div className="flex flex-wrap gap-2">
          <Badge>{statusBadge(p.status)}</Badge>
          {p.priority ? <Badge tone="muted">{capitalise(p.priority)}</Badge> : null}
          {overdue ? <Badge className="border-destructive/40 bg-destructive/10 text-destructive">Overdue</Badge> : null}
        </div>
        {p.description ? <p className="text-sm text-muted-foreground">{p.description}</p> : null}
        <div>
          <div className="flex justify-between text-sm">
            <span>Progress</span>
            <span>{progress}%</span>
          </div>
          <div className="mt-1 h-2 rounded bg-muted">
            <div className="h-2 rounded bg-primary" style={{ width: `${Math.min(100, Math.max(0, progress))}%` }} />
          </div>
        </div>
        {(p.total_tasks ?? 0) > 0 ? (
          <div className="flex flex-wrap gap-4 text-sm">
            <span>Total {p.total_tasks}</span>
            <span>Done {p.completed_tasks ?? 0}</span>
            <span>Pending {p.pending_tasks ?? 0}</span>
            {(p.overdue_tasks ?? 0) > 0 ? <span className="text-destructive">Overdue {p.overdue_tasks}</span> : null}
          </div>
        ) : null}
        <div className="flex justify-between text-sm">
          <span>Start Date: {formatDate(p.start_date, 'Not set')}</span>
          <span className={overdue ? 'font-medium text-destructive' : ''}>Deadline: {formatDate(p.deadline, 'Not set')}</span>
        </div>
      </CardContent>
    </Card>
  );
}
