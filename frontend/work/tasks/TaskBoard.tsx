import { useState } from 'react';
import {
  DndContext,
  KeyboardSensor,
  PointerSensor,
  useDraggable,
  useDroppable,
  useSensor,
  useSensors,
  type DragEndEvent,
  type DragStartEvent,
} from '@dnd-kit/core';
import { GripVertical, Plus } from 'lucide-react';
import { toast } from '@/core/lib/toast';
import { Button } from '@/core/ui';
import { Badge } from '@/core/ui/Feedback';
import { columnCoordinates } from './boardKeyboard';
import { boardAutoScroll, columnUnderPointer } from './boardDrop';
import { ActionsMenu, AssigneeMenu, DueDate, PriorityMenu } from './TaskPieces';
import type { TaskViewProps } from './TaskList';
import { STATUS_COLUMNS, columnOf, isTaskOverdue, relativeDueLabel, type BoardTask } from './taskRules';

export function TaskBoard(
  props: TaskViewProps & { onDrop: (task: BoardTask, status: string) => void; onAdd: (status: string) => void },
) {
  const { tasks, onDrop, onAdd } = props;
  const [dragging, setDragging] = useState<BoardTask | null>(null);
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 5 } }),
    useSensor(KeyboardSensor, { coordinateGetter: columnCoordinates }),
  );
  const start = (event: DragStartEvent) => {
    const task = tasks.find((t) => String(t.id) === String(event.active.id)) ?? null;
    setDragging(task);
    if (task) toast({ title: `Dragging: ${task.title}`, duration: 3000 });
  };
  const end = (event: DragEndEvent) => {
    setDragging(null);
    const task = tasks.find((t) => String(t.id) === String(event.active.id));
    const target = event.over ? String(event.over.id) : null;
    if (!task || !target) return;
    if (columnOf(task.status) === target) toast({ title: 'Task dropped with no status change', duration: 3000 });
    else onDrop(task, target);
  };
  return (
    <DndContext
      sensors={sensors}
      collisionDetection={columnUnderPointer}
      autoScroll={boardAutoScroll}
      onDragStart={start}
      onDragEnd={end}
      onDragCancel={() => setDragging(null)}
      accessibility={{
        screenReaderInstructions: {
          draggable:
            'To move a task, press space, then use the left and right arrow keys to choose a column, and press space again to drop it.',
        },
      }}
    >
      <div className="flex gap-4 overflow-x-auto pb-2">
        {STATUS_COLUMNS.map((column) => {
          const inColumn = tasks.filter((t) => columnOf(t.status) === column.status);
          return (
            <Column
              key={column.status}
              status={column.status}
              label={column.label}
              count={inColumn.length}
              onAdd={() => onAdd(column.status)}
            >
              {inColumn.map((t) => (
                <Card key={String(t.id)} task={t} dimmed={dragging?.id === t.id} {...props} />
              ))}
            </Column>
          );
        })}
      </div>
    </DndContext>
  );
}

function Column({
  status,
  label,
  count,
  onAdd,
  children,
}: {
  status: string;
  label: string;
  count: number;
  onAdd: () => void;
  children: React.ReactNode;
}) {
  const { setNodeRef, isOver } = useDroppable({ id: status });
  return (
    <section
      ref={setNodeRef}
      aria-label={label}
      data-testid={`column-${status}`}
      className={`min-h-64 min-w-44 flex-1 space-y-3 rounded-lg border p-3 ${isOver ? 'border-primary bg-primary/5' : 'border-border bg-muted/30'}`}
    >
      <div className="flex items-center justify-between">
        <h2 className="font-semibold">
          {label} <span className="text-muted-foreground">({count})</span>
        </h2>
        <Button variant="ghost" size="icon" aria-label={`Add Task to ${label}`} onClick={onAdd}>
          <Plus className="h-4 w-4" aria-hidden="true" />
        </Button>
      </div>
      {isOver ? <p className="text-xs text-primary">Drop task here to move to {label}</p> : null}
      {children}
    </section>
  );
}

function Card({
  task: t,
  dimmed,
  users,
  usersLoading,
  actions,
  onPriority,
  onDueDate,
  onAssignee,
  onInvite,
}: TaskViewProps & { task: BoardTask; dimmed: boolean }) {
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform } = useDraggable({ id: String(t.id) });
  const style = transform ? { transform: `translate3d(${transform.x}px, ${transform.y}px, 0)`, zIndex: 20 } : undefined;
  const due = relativeDueLabel(t.dueDate);
  return (
    <article
      ref={setNodeRef}
      style={style}
      data-testid="task-card"
      className={`space-y-2 rounded-md border border-border bg-background p-3 shadow-sm ${dimmed ? 'opacity-50' : ''}`}
    >
      <div className="flex items-start gap-1">
        <button
          ref={setActivatorNodeRef}
          type="button"
          className="mt-0.5 cursor-grab rounded p-0.5 hover:bg-muted"
          {...attributes}
          {...listeners}
          aria-label={`Move ${t.title}`}
        >
          <GripVertical className="h-4 w-4" aria-hidden="true" />
        </button>
        <h3 className="flex-1 font-medium">{t.title}</h3>
        <ActionsMenu task={t} actions={actions} short />
      </div>
      {t.description ? <p className="text-sm text-muted-foreground">{t.description}</p> : null}
      <div className="flex flex-wrap items-center gap-2">
        <PriorityMenu task={t} onChange={(p) => onPriority(t, p)} />
        {isTaskOverdue(t) ? <Badge className="border-destructive/40 bg-destructive/10 text-destructive">Overdue</Badge> : null}
      </div>
      <DueDate task={t} label={due} onChange={(d) => onDueDate(t, d)} />
      <div className="flex items-center justify-between gap-2 text-xs">
        <span className="flex items-center gap-2">
          <AssigneeMenu
            task={t}
            users={users}
            usersLoading={usersLoading}
            onToggle={(u) => onAssignee(t, u)}
            onInvite={onInvite}
          />
          <span>{t.assignee.split(/\s+/)[0]}</span>
        </span>
        <span className="text-muted-foreground">{due}</span>
      </div>
    </article>
  );
}
