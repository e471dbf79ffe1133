import { useState } from 'react';
import { EmptyState, Field, Input } from '@/core/ui';
import { Badge } from '@/core/ui/Feedback';
import { parseLocalDate, todayLocal } from '@/core/lib/dates';
import { InitialsBadge, PriorityMenu, StatusDot } from './TaskPieces';
import { statusText, type BoardTask } from './taskRules';

export function TaskCalendar({
  tasks,
  onPriority,
}: {
  tasks: BoardTask[];
  onPriority: (task: BoardTask, priority: string) => void;
}) {
  const [day, setDay] = useState(todayLocal());
  const date = parseLocalDate(day);
  const due = tasks.filter((t) => t.dueDate === day);
  return (
    <div className="grid gap-6 md:grid-cols-[16rem_1fr]">
      <Field label="Calendar" htmlFor="task-calendar-day">
        <Input id="task-calendar-day" type="date" value={day} onChange={(e) => setDay(e.target.value || todayLocal())} />
      </Field>
      <div className="space-y-3">
        <h2 className="text-lg font-semibold">
          Tasks for{' '}
          {date ? date.toLocaleDateString('en-US', { weekday: 'long', month: 'long', day: 'numeric', year: 'numeric' }) : day}
        </h2>
        {due.length === 0 ? (
          <EmptyState title="No tasks scheduled" hint="No tasks are due on this date" />
        ) : (
          <ul className="space-y-2">
            {due.map((t) => (
              <li
                key={String(t.id)}
                className="flex items-center justify-between gap-2 rounded-md border border-border p-3"
                data-testid="calendar-task"
              >
                <div className="flex items-center gap-2">
                  <StatusDot status={t.status} />
                  <div>
                    <p className="font-medium">{t.title}</p>
                    <p className="text-xs text-muted-foreground">{t.project}</p>
                  </div>
                </div>
                <div className="flex items-center gap-2">
                  <Badge>{statusText(t.status)}</Badge>
                  <PriorityMenu task={t} onChange={(p) => onPriority(t, p)} />
                  <InitialsBadge name={t.collaborators[0]?.name ?? (t.assignee === 'Unassigned' ? undefined : t.assignee)} />
                </div>
              </li>
            ))}
          </ul>
        )}
      </div>
    </div>
  );
}
