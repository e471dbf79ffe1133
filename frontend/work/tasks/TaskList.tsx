import { formatDate } from '@/core/lib/dates';
import { EmptyState, TableHead } from '@/core/ui';
import { Badge } from '@/core/ui/Feedback';
import { ActionsMenu, AssigneeMenu, DueDate, PriorityMenu, StatusDot, type TaskActions } from './TaskPieces';
import { isTaskOverdue, statusText, type BoardTask, type PortfolioUser } from './taskRules';

export interface TaskViewProps {
  tasks: BoardTask[];
  users: PortfolioUser[];
  usersLoading: boolean;
  actions: TaskActions;
  onPriority: (task: BoardTask, priority: string) => void;
  onDueDate: (task: BoardTask, date: string | null) => void;
  onAssignee: (task: BoardTask, user: PortfolioUser | null) => void;
  onInvite: () => void;
}

export function TaskList({ tasks, users, usersLoading, actions, onPriority, onDueDate, onAssignee, onInvite }: TaskViewProps) {
  if (tasks.length === 0) return <EmptyState title="No tasks found" hint="Create your first task to get started" />;
  return (
    <div className="overflow-x-auto rounded-md border border-border">
      <table className="w-full text-sm">
        <TableHead columns={['Task', 'Status', 'Priority', 'Assignee', 'Progress', 'Actions']} />
        <tbody>
          {tasks.map((t) => (
            <tr key={String(t.id)} className="border-t border-border align-top" data-testid="task-row">
              <td className="px-4 py-3">
                <div className="flex items-center gap-2 font-medium">
                  <StatusDot status={t.status} />
                  {t.title}
                  {isTaskOverdue(t) ? (
                    <Badge className="border-destructive/40 bg-destructive/10 text-destructive">Overdue</Badge>
                  ) : null}
                </div>
                {t.description ? <p className="text-muted-foreground">{t.description}</p> : null}
                <p className="text-xs text-muted-foreground">{t.project}</p>
                <DueDate task={t} label={formatDate(t.dueDate, 'No date')} onChange={(d) => onDueDate(t, d)} />
              </td>
              <td className="px-4 py-3">
                <Badge>{statusText(t.status)}</Badge>
              </td>
              <td className="px-4 py-3">
                <PriorityMenu task={t} onChange={(p) => onPriority(t, p)} />
              </td>
              <td className="px-4 py-3">
                <div className="flex items-center gap-2">
                  <AssigneeMenu
                    task={t}
                    users={users}
                    usersLoading={usersLoading}
                    onToggle={(u) => onAssignee(t, u)}
                    onInvite={onInvite}
                  />
                  <span>{t.assignee}</span>
                </div>
              </td>
              <td className="px-4 py-3">
                <div className="h-2 w-24 rounded bg-muted">
                  <div className="h-2 rounded bg-primary" style={{ width: `${Math.min(100, Math.max(0, t.progress))}%` }} />
                </div>
                <span>{t.progress}%</span>
              </td>
              <td className="px-4 py-3">
                <ActionsMenu task={t} actions={actions} />
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
