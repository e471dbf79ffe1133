import { useMemo, useState } from 'react';
import { Plus } from 'lucide-react';
import { isSuccess } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { useResource } from '@/core/lib/useResource';
import { Button, Input, TabStrip } from '@/core/ui';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { ErrorBanner, Skeleton } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { readList, workApi } from '../api';
import type { Project } from '../projects/projectRules';
import TaskCreateDialog from './TaskCreateDialog';
import TaskEditDialog from './TaskEditDialog';
import TaskInviteDialog from './TaskInviteDialog';
import RecurringTasksDialog from './RecurringTasksDialog';
import { TaskBoard } from './TaskBoard';
import { TaskCalendar } from './TaskCalendar';
import { TaskList, type TaskViewProps } from './TaskList';
import TimeTracker from '../time/TimeTracker';
import { PRIORITIES, STATUS_COLUMNS, filterTasks, portfolioUsers, type BoardTask, type ViewKind } from './taskRules';
import { useBoardPrefs } from './useBoardPrefs';
import { useEmployees } from './useChoices';
import { useTaskBoard } from './useTaskBoard';
import { Permitted } from '@/core/permissions/PermissionState';

export default function TaskBoardView() {
  const { currentPortfolio, user } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const board = useTaskBoard(portfolioId);
  const [prefs, setPrefs] = useBoardPrefs(portfolioId);
  const employees = useEmployees(portfolioId);
  const projectsResource = useResource(
    portfolioId === undefined ? null : () => workApi.listProjects(portfolioId).catch(() => []),
    [portfolioId],
  );
  const usersResource = useResource(
    portfolioId === undefined
      ? null
      : async () => {
          const reply = await workApi.getPortfolioUsers(portfolioId);
          return isSuccess(reply) ? portfolioUsers(readList(reply, 'users')) : [];
        },
    [portfolioId],
  );
  const projects: Project[] = useMemo(() => (projectsResource.error ? [] : (projectsResource.data ?? [])), [projectsResource]);
  const users = usersResource.error ? [] : (usersResource.data ?? []);

  const [creatingIn, setCreatingIn] = useState<string | null | false>(false);
  const [editing, setEditing] = useState<BoardTask | null>(null);
  const [removing, setRemoving] = useState<BoardTask | null>(null);
  const [inviting, setInviting] = useState(false);
  const [recurring, setRecurring] = useState(false);

  const visible = useMemo(() => filterTasks(board.tasks, prefs, user), [board.tasks, prefs, user]);
  const projectOptions = useMemo(() => {
    const count = (id: string) => board.tasks.filter((t) => String(t.project_id ?? t.project) === id).length;
    const options =
      projects.length > 0
        ? projects.map((p) => ({ value: String(p.id), label: p.name || 'Unnamed Project' }))
        : [
            ...new Map(
              board.tasks.filter((t) => t.project !== 'No Project').map((t) => [String(t.project_id ?? t.project), t.project]),
            ).entries(),
          ].map(([value, label]) => ({ value, label }));
    return options.sort((a, b) => a.label.localeCompare(b.label)).map((o) => ({ ...o, count: count(o.value) }));
  }, [projects, board.tasks]);
  const heading =
    prefs.projectFilter === 'all'
      ? 'All Tasks'
      : `${projectOptions.find((o) => o.value === prefs.projectFilter)?.label ?? prefs.projectFilter} Tasks`;

  const viewProps: TaskViewProps = {
    tasks: visible,
    users,
    usersLoading: usersResource.loading,
    actions: {
      onEdit: setEditing,
      onStatus: (task, status, progress) => void board.changeStatus(task, status, { progress }),
      onDelete: setRemoving,
    },
    onPriority: (task, priority) => void board.changePriority(task, priority),
    onDueDate: (task, date) => void board.changeDueDate(task, date),
    onAssignee: (task, u) => void board.changeCollaborators(task, u),
    onInvite: () => setInviting(true),
  };

  if (portfolioId === undefined) return null;
  return (
    <div className="space-y-4 p-6 pb-28">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">{heading}</h1>
          <p className="text-sm text-muted-foreground">
            {visible.length} tasks • {visible.filter((t) => t.status === 'completed').length} completed
          </p>
        </div>
        <div className="flex gap-2">
          <Button variant="outline" onClick={() => setRecurring(true)}>
            Recurring Tasks
          </Button>
          <Permitted permission="Task.create">
            <Button onClick={() => setCreatingIn(null)}>
              <Plus className="mr-1 h-4 w-4" aria-hidden="true" /> New Task
            </Button>
          </Permitted>
        </div>
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <Select
          aria-label="Project"
          className="w-56"
          value={prefs.projectFilter}
          onChange={(e) => setPrefs({ projectFilter: e.target.value })}
        >
          <option value="all">All Projects ({board.tasks.length})</option>
          {projectOptions.map((o) => (
            <option key={o.value} value={o.value}>
              {o.label} ({o.count})
            </option>
          ))}
        </Select>
        <Input
          aria-label="Search tasks"
          placeholder="Search tasks..."
          className="w-56"
          value={prefs.searchTerm}
          onChange={(e) => setPrefs({ searchTerm: e.target.value })}
        />
        <Select
          aria-label="Status"
          className="w-40"
          value={prefs.statusFilter}
          onChange={(e) => setPrefs({ statusFilter: e.target.value })}
        >
          <option value="all">All Status</option>
          {STATUS_COLUMNS.map((c) => (
            <option key={c.status} value={c.status}>
              {c.label}
            </option>
          ))}
        </Select>
        <Select
          aria-label="Priority"
          className="w-40"
          value={prefs.priorityFilter}
          onChange={(e) => setPrefs({ priorityFilter: e.target.value })}
        >
          <option value="all">All Priority</option>
          {PRIORITIES.map(([value, label]) => (
            <option key={value} value={value}>
              {label}
            </option>
          ))}
        </Select>
        <div className="flex gap-1">
          <Button
            size="sm"
            variant={prefs.assignedToMeOnly ? 'outline' : 'secondary'}
            title="Show all tasks"
            aria-pressed={!prefs.assignedToMeOnly}
            onClick={() => setPrefs({ assignedToMeOnly: false })}
          >
            All
          </Button>
          <Button
            size="sm"
            variant={prefs.assignedToMeOnly ? 'secondary' : 'outline'}
            title="Show tasks assigned to you"
            aria-pressed={prefs.assignedToMeOnly}
            onClick={() => setPrefs({ assignedToMeOnly: true })}
          >
            Mine
          </Button>
        </div>
      </div>
      <TabStrip<ViewKind>
        tabs={[
          { key: 'list', label: 'List' },
          { key: 'board', label: 'Board' },
          { key: 'calendar', label: 'Calendar' },
        ]}
        value={prefs.activeView}
        onChange={(activeView) => setPrefs({ activeView })}
        label="Task view"
      />
      <ErrorBanner message={board.error} />
      {board.loading && board.tasks.length === 0 ? (
        <Skeleton className="h-64" />
      ) : prefs.activeView === 'board' ? (
        <TaskBoard
          {...viewProps}
          onDrop={(task, status) => void board.changeStatus(task, status, { drop: true })}
          onAdd={(status) => setCreatingIn(status)}
        />
      ) : prefs.activeView === 'calendar' ? (
        <TaskCalendar tasks={visible} onPriority={viewProps.onPriority} />
      ) : (
        <TaskList {...viewProps} />
      )}
      <TaskCreateDialog
        open={creatingIn !== false}
        portfolioId={portfolioId}
        status={creatingIn || null}
        projectFilter={prefs.projectFilter}
        projects={projects}
        employees={employees.list}
        onClose={() => setCreatingIn(false)}
        onCreated={board.reload}
      />
      <TaskEditDialog
        task={editing}
        portfolioId={portfolioId}
        projects={projects}
        employees={employees.list}
        onClose={() => setEditing(null)}
        onSaved={board.reload}
      />
      <TaskInviteDialog
        open={inviting}
        portfolioId={portfolioId}
        onClose={() => {
          setInviting(false);
          employees.reload();
          usersResource.reload();
        }}
      />
      <ConfirmDialog
        open={removing !== null}
        title="Delete task?"
        text={`This action cannot be undone. It will permanently delete ${removing ? `"${removing.title}"` : 'this task'} and remove all associated data.`}
        confirmLabel="Delete"
        onCancel={() => setRemoving(null)}
        onConfirm={() => {
          if (removing) void board.removeTask(removing);
          setRemoving(null);
        }}
      />
      {portfolioId !== undefined ? (
        <RecurringTasksDialog
          open={recurring}
          portfolioId={portfolioId}
          onClose={() => setRecurring(false)}
          onChanged={board.reload}
        />
      ) : null}
      <TimeTracker portfolioId={portfolioId} tasks={board.tasks} onSaved={() => board.reload()} />
    </div>
  );
}
