// The board's tasks and every change made to them. Changes show at once and a failed one
// reloads the tasks, which puts back what the service holds.
import { useCallback, useMemo, useState } from 'react';
import { errorMessage, isStaleVersion } from '@/core/api';
import { toast } from '@/core/lib/toast';
import { useResource } from '@/core/lib/useResource';
import { workApi, type TaskRecord } from '../api';
import {
  progressAfterDrop,
  statusLabel,
  toBoardTask,
  toServiceStatus,
  toggleCollaborator,
  withCollaborators,
  withStatus,
  type BoardTask,
  type PortfolioUser,
} from './taskRules';

type Id = string | number;

export function useTaskBoard(portfolioId: Id | undefined) {
  const resource = useResource(
    portfolioId === undefined ? null : async () => (await workApi.listTasks(portfolioId)).map((task) => toBoardTask(task)),
    [portfolioId],
    { errorMessage: 'Failed to fetch tasks' },
  );
  const tasks = useMemo(() => resource.data ?? [], [resource.data]);
  const [statusError, setStatusError] = useState<string | null>(null);
  const { reload, setData } = resource;
  const replace = useCallback(
    (id: Id, update: (t: BoardTask) => BoardTask) => setData((prev) => prev?.map((t) => (t.id === id ? update(t) : t))),
    [setData],
  );
  // After a change the board holds the task's new version, so the next change is based on it.
  const keepVersion = (id: Id, saved: TaskRecord) => replace(id, (t) => ({ ...t, version: saved.version }));
  // A change refused as based on an older version says so; the reload shows the latest.
  const staleToast = (error: unknown) => {
    if (!isStaleVersion(error)) return false;
    toast({ title: errorMessage(error, 'This task was changed elsewhere.'), variant: 'destructive', duration: 6000 });
    return true;
  };

  /** A status change from a menu (progress as given) or a drop (progress worked out). Booked hours are
   * never sent: they are the sum of the task's time entries on the service. */
  const changeStatus = async (task: BoardTask, status: string, options: { progress?: number; drop?: boolean } = {}) => {
    if (portfolioId === undefined) return;
    const progress = options.drop ? progressAfterDrop(status, task.progress) : options.progress;
    setStatusError(null);
    toast({ title: 'Updating task...' });
    replace(task.id, (t) => withStatus(t, status, progress));
    const body: {
      status: ReturnType<typeof toServiceStatus>;
      completion_percentage?: number;
      version?: number;
    } = {
      status: toServiceStatus(status),
      version: task.version,
    };
    if (progress !== undefined) body.completion_percentage = progress;
    try {
      keepVersion(task.id, await workApi.updateTaskStatus(portfolioId, task.id, body));
      toast({ title: `Status: ${statusLabel(status)}`, duration: 5000 });
      if (!options.drop) reload();
    } catch (error) {
      setStatusError(
        isStaleVersion(error) ? errorMessage(error, 'Failed to update task status') : 'Failed to update task status',
      );
      if (!staleToast(error)) toast({ title: 'Error updating task', variant: 'destructive', duration: 5000 });
      reload();
    }
  };

  const changePriority = async (task: BoardTask, priority: string) => {
    if (portfolioId === undefined) return;
    toast({ title: 'Updating priority...' });
    replace(task.id, (t) => ({ ...t, priority }));
    try {
      keepVersion(task.id, await workApi.updateTaskPriority(portfolioId, task.id, priority, task.version));
      toast({ title: 'Priority updated', duration: 3000 });
    } catch (error) {
      if (!staleToast(error)) toast({ title: 'Failed to update priority', variant: 'destructive', duration: 4000 });
      reload();
    }
  };

  const changeDueDate = async (task: BoardTask, dueDate: string | null) => {
    if (portfolioId === undefined) return;
    replace(task.id, (t) => ({ ...t, dueDate: dueDate || undefined }));
    try {
      keepVersion(task.id, await workApi.updateTaskDueDate(portfolioId, task.id, dueDate || null, task.version));
    } catch (error) {
      if (!staleToast(error)) toast({ title: 'Failed to update due date', variant: 'destructive', duration: 4000 });
      reload();
    }
  };

  /** `user` toggled, or null for "Unassigned". */
  const changeCollaborators = async (task: BoardTask, user: PortfolioUser | null) => {
    if (portfolioId === undefined) return;
    const next = user ? toggleCollaborator(task.collaborators, user) : [];
    toast({ title: 'Updating assignee...' });
    replace(task.id, (t) => withCollaborators(t, next));
    try {
      keepVersion(
        task.id,
        await workApi.patchPortfolioTaskCollaborators(
          portfolioId,
          task.id,
          next.map((c) => Number(c.id)),
        ),
      );
      toast({ title: 'Assignee(s) updated', duration: 3000 });
    } catch {
      toast({ title: 'Error updating assignee', variant: 'destructive', duration: 4000 });
      reload();
    }
  };

  const removeTask = async (task: BoardTask) => {
    if (portfolioId === undefined) return;
    toast({ title: 'Deleting task...' });
    setData((prev) => prev?.filter((t) => t.id !== task.id));
    try {
      await workApi.deleteTask(portfolioId, task.id);
      toast({ title: 'Task deleted', duration: 3000 });
    } catch {
      toast({ title: 'Error deleting task', variant: 'destructive', duration: 4000 });
      reload();
    }
  };

  return {
    tasks,
    loading: resource.loading,
    error: statusError ?? resource.error,
    reload,
    changeStatus,
    changePriority,
    changeDueDate,
    changeCollaborators,
    removeTask,
  };
}

export type TaskBoardState = ReturnType<typeof useTaskBoard>;
