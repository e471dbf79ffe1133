import { formatDate } from '@/core/lib/dates';
import { publicAssetUrl } from '@/core/api';
import { asArray, isObject } from '@/core/lib/reply';
import { Card, CardContent, CardHeader, CardTitle } from '@/core/ui';
import { Badge } from '@/core/ui/Feedback';
import { capitalise, type Project } from './projectRules';
import { fromServiceStatus, statusText } from '../tasks/taskRules';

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

/** The project read-only: its details, progress, notes, timeline and tasks. */
export default function ProjectOverview({
  project: p,
  progress,
  tasks,
}: {
  project: Project;
  progress: number;
  tasks: Record<string, unknown>[];
}) {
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
          <p>Start Date: {formatDate(p.start_date, 'Not set')}</p>
          <p>End Date: {formatDate(p.end_date, 'Not set')}</p>
          <p>Deadline: {formatDate(p.deadline, 'Not set')}</p>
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
