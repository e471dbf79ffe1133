// The small controls list, board and calendar share: avatars, the priority, assignee and
// action menus, and the due date that turns into a date field.
import { useEffect, useRef, useState } from 'react';
import { MoreHorizontal } from 'lucide-react';
import { Button, Input } from '@/core/ui';
import { Badge } from '@/core/ui/Feedback';
import { Menu, MenuCheckItem, MenuContent, MenuItem, MenuLabel, MenuSeparator, MenuTrigger } from '@/core/ui/Menu';
import { PRIORITIES, dueDateToSave, initials, tintOf, type BoardTask, type Collaborator, type PortfolioUser } from './taskRules';
import { Permitted } from '@/core/permissions/PermissionState';

const TINT_CLASSES: Record<string, string> = {
  sky: 'bg-sky-200 text-sky-950',
  emerald: 'bg-emerald-200 text-emerald-950',
  amber: 'bg-amber-200 text-amber-950',
  rose: 'bg-rose-200 text-rose-950',
  violet: 'bg-violet-200 text-violet-950',
  pink: 'bg-pink-200 text-pink-950',
  indigo: 'bg-indigo-200 text-indigo-950',
  teal: 'bg-teal-200 text-teal-950',
};

const STATUS_DOT: Record<string, string> = {
  todo: 'bg-slate-400',
  in_progress: 'bg-sky-500',
  in_review: 'bg-amber-500',
  on_hold: 'bg-rose-500',
  completed: 'bg-emerald-500',
};

export function StatusDot({ status }: { status: string }) {
  return (
    <span aria-hidden="true" className={`inline-block h-2 w-2 shrink-0 rounded-full ${STATUS_DOT[status] ?? STATUS_DOT.todo}`} />
  );
}

export function InitialsBadge({ name }: { name: string | undefined }) {
  return (
    <span
      className={`flex h-7 w-7 items-center justify-center rounded-full text-xs font-medium ${TINT_CLASSES[tintOf(name)]}`}
      title={name}
    >
      {initials(name)}
    </span>
  );
}

export function Avatars({ task }: { task: BoardTask }) {
  if (task.collaborators.length === 0) return <InitialsBadge name={task.assignee === 'Unassigned' ? undefined : task.assignee} />;
  return (
    <span className="flex items-center -space-x-2">
      {task.collaborators
        .slice(0, 3)
        .map((c: Collaborator) =>
          c.profile ? (
            <img key={String(c.id)} src={c.profile} alt={c.name} className="h-7 w-7 rounded-full border-2 border-background" />
          ) : (
            <InitialsBadge key={String(c.id)} name={c.name} />
          ),
        )}
      {task.collaborators.length > 3 ? <span className="pl-3 text-xs">+{task.collaborators.length - 3}</span> : null}
    </span>
  );
}

export function PriorityMenu({ task, onChange }: { task: BoardTask; onChange: (priority: string) => void }) {
  return (
    <Menu>
      <MenuTrigger asChild>
        <button type="button" aria-label={`Priority of ${task.title}: ${task.priority}`}>
          <Badge tone={task.priority === 'urgent' || task.priority === 'high' ? 'primary' : 'neutral'}>{task.priority}</Badge>
        </button>
      </MenuTrigger>
      <MenuContent>
        <MenuLabel>Change priority</MenuLabel>
        {PRIORITIES.map(([value, label]) => (
          <MenuItem key={value} onSelect={() => onChange(value)}>
            {label}
          </MenuItem>
        ))}
      </MenuContent>
    </Menu>
  );
}

export function AssigneeMenu({
  task,
  users,
  usersLoading,
  onToggle,
  onInvite,
}: {
  task: BoardTask;
  users: PortfolioUser[];
  usersLoading: boolean;
  onToggle: (user: PortfolioUser | null) => void;
  onInvite: () => void;
}) {
  return (
    <Menu>
      <MenuTrigger asChild>
        <button type="button" aria-label={`Assignee of ${task.title}`}>
          <Avatars task={task} />
        </button>
      </MenuTrigger>
      <MenuContent>
        <MenuLabel>Change assignee</MenuLabel>
        <MenuItem onSelect={() => onToggle(null)}>Unassigned</MenuItem>
        {usersLoading ? <MenuItem disabled>Loading...</MenuItem> : null}
        {users.map((u) => (
          <MenuCheckItem
            key={String(u.id)}
            checked={task.collaborators.some((c) => String(c.id) === String(u.id))}
            onSelect={() => onToggle(u)}
          >
            <InitialsBadge name={u.name} />
            <span>{u.name || 'Unnamed'}</span>
            <span className="text-xs text-muted-foreground">User</span>
          </MenuCheckItem>
        ))}
        <MenuSeparator />
        <MenuItem onSelect={onInvite}>+ Add User</MenuItem>
      </MenuContent>
    </Menu>
  );
}

export interface TaskActions {
  onEdit: (task: BoardTask) => void;
  onStatus: (task: BoardTask, status: string, progress?: number) => void;
  onDelete: (task: BoardTask) => void;
}

export function ActionsMenu({ task, actions, short = false }: { task: BoardTask; actions: TaskActions; short?: boolean }) {
  const items: Array<[string, string, number | undefined]> = [
    [short ? 'Start Task' : 'Start Task', 'in_progress', Math.max(task.progress, 25)],
    [short ? 'In Review' : 'Move to In Review', 'in_review', Math.max(task.progress, 75)],
    [short ? 'On Hold' : 'Set On Hold', 'on_hold', undefined],
    [short ? 'Complete' : 'Mark Complete', 'completed', 100],
  ];
  return (
    <Menu>
      <MenuTrigger asChild>
        <Button variant="ghost" size="icon" aria-label={`Actions for ${task.title}`}>
          <MoreHorizontal className="h-4 w-4" aria-hidden="true" />
        </Button>
      </MenuTrigger>
      <MenuContent>
        <Permitted permission="Task.update">
          <MenuItem onSelect={() => actions.onEdit(task)}>Edit</MenuItem>
        </Permitted>
        {items.map(([label, status, progress]) => (
          <MenuItem key={status} disabled={task.status === status} onSelect={() => actions.onStatus(task, status, progress)}>
            {label}
          </MenuItem>
        ))}
        <MenuSeparator />
        <Permitted permission="Task.delete">
          <MenuItem className="text-destructive" onSelect={() => actions.onDelete(task)}>
            Delete
          </MenuItem>
        </Permitted>
      </MenuContent>
    </Menu>
  );
}

/**
 * The due date as text; clicking turns it into a date field. What is typed is saved once: when
 * the field is left or Enter pressed, or a second after the last change (a date chosen from the
 * picker), and only a complete, plausible date that differs from the stored one; leaving the
 * field empty clears it. Typing digit by digit passes through other complete dates (the month
 * typed over an existing date is one): none of them is sent.
 */
export function DueDate({ task, label, onChange }: { task: BoardTask; label: string; onChange: (date: string | null) => void }) {
  const [editing, setEditing] = useState(false);
  const sent = useRef<string | undefined>(task.dueDate);
  const pending = useRef<number | undefined>(undefined);
  const offer = (value: string, leaving: boolean) => {
    window.clearTimeout(pending.current);
    const next = dueDateToSave(value, sent.current, leaving);
    if (next === undefined) return;
    sent.current = next ?? undefined;
    onChange(next);
  };
  const later = (value: string) => {
    window.clearTimeout(pending.current);
    pending.current = window.setTimeout(() => offer(value, false), 1000);
  };
  useEffect(() => () => window.clearTimeout(pending.current), []);
  if (editing)
    return (
      <Input
        type="date"
        aria-label={`Due date of ${task.title}`}
        className="h-8 w-40"
        autoFocus
        defaultValue={task.dueDate ?? ''}
        onChange={(e) => later(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter' || e.key === 'Escape') e.currentTarget.blur();
        }}
        onBlur={(e) => {
          offer(e.target.value, true);
          setEditing(false);
        }}
      />
    );
  return (
    <button
      type="button"
      className="text-xs text-muted-foreground hover:underline"
      onClick={() => {
        sent.current = task.dueDate;
        setEditing(true);
      }}
    >
      Due: {label}
    </button>
  );
}
