import { describe, expect, it } from 'vitest';
import { editTaskBody, taskToForm } from './taskForm';
import {
  filterTasks,
  fromServiceStatus,
  isMine,
  isTaskOverdue,
  progressAfterDrop,
  readPrefs,
  relativeDueLabel,
  toBoardTask,
  toServiceStatus,
  withCollaborators,
  withStatus,
  DEFAULT_PREFS,
} from './taskRules';
import { dueDateToSave } from './taskRules';

describe('status names of board and service', () => {
  it.each([
    ['todo', 'todo'],
    ['in_progress', 'in_progress'],
    ['in_review', 'review'],
    ['on_hold', 'cancelled'],
    ['completed', 'completed'],
  ])('%s on the board is %s in the service, and back', (board, service) => {
    expect(toServiceStatus(board)).toBe(service);
    expect(fromServiceStatus(service)).toBe(board);
  });

  it('keeps an unknown status, which then shows under To Do', () => {
    const task = toBoardTask({ id: 1, status: 'archived' });
    expect(task.status).toBe('archived');
    expect(filterTasks([task], { ...DEFAULT_PREFS, statusFilter: 'todo' }, null)).toEqual([]);
  });
});

describe('BoardTask from a service record', () => {
  it('fills every field from an empty record without failing', () => {
    expect(toBoardTask({ id: 7 })).toMatchObject({
      id: 7,
      title: '',
      description: '',
      collaborators: [],
      assignee: 'Unassigned',
      assigneeInitials: 'UN',
      project: 'No Project',
      progress: 0,
      estimatedHours: 0,
      actualHours: 0,
      tags: [],
      creator: 'Unknown',
    });
  });

  it('reads collaborators, numbers in text and tags stored as JSON text', () => {
    const task = toBoardTask({
      id: 3,
      status: 'cancelled',
      assignees: [{ id: 9, name: 'Thandi Mokoena', profile: '' }],
      assigned_to_name: 'Sipho Dlamini',
      completion_percentage: '40',
      actual_hours: '1.5',
      tags: '["a","b"]',
      project_id: 4,
      project_name: 'Website',
    });
    expect(task).toMatchObject({
      status: 'on_hold',
      assignee: 'Thandi Mokoena',
      assigned_to_id: 9,
      assigneeInitials: 'TM',
      progress: 40,
      actualHours: 1.5,
      tags: ['a', 'b'],
      project: 'Website',
      project_id: 4,
    });
    expect(toBoardTask({ id: 1, tags: '[broken' }).tags).toEqual([]);
  });

  it('falls back to the assigned employee name when there are no collaborators', () => {
    expect(toBoardTask({ id: 1, assigned_to: 5, assigned_to_name: 'Sipho Dlamini' })).toMatchObject({
      assignee: 'Sipho Dlamini',
      assigned_to_id: 5,
      assigneeInitials: 'SD',
    });
  });
});

describe('due dates', () => {
  const now = new Date(2025, 5, 15, 9, 30); // 15 June 2025, local time
  it.each([
    [undefined, 'No date'],
    ['soon', 'soon'],
    ['2025-06-15', 'Today'],
    ['2025-06-16', 'Tomorrow'],
    ['2025-06-14', 'Yesterday'],
    ['2025-06-18', 'In 3 days'],
    ['2025-06-12', '3 days ago'],
    ['2025-06-05', 'Overdue 10d'],
    ['2025-06-25', '25\u00a0Jun\u00a02025'],
  ])('%s reads %s', (due, label) => {
    expect(relativeDueLabel(due, now)).toBe(label);
  });

  it('a task due today is not overdue until the day has passed; a completed one never is', () => {
    const late = new Date(2025, 5, 15, 23, 59);
    expect(isTaskOverdue({ dueDate: '2025-06-15', status: 'todo' }, late)).toBe(false);
    expect(isTaskOverdue({ dueDate: '2025-06-14', status: 'todo' }, now)).toBe(true);
    expect(isTaskOverdue({ dueDate: '2025-06-14', status: 'completed' }, now)).toBe(false);
  });
});

describe('moves on the board', () => {
  it.each([
    ['in_progress', 0, 25],
    ['in_progress', 40, 40],
    ['in_review', 40, 75],
    ['in_review', 90, 90],
    ['completed', 10, 100],
    ['todo', 60, 0],
    ['on_hold', 60, 60],
  ])('a drop on %s with progress %i gives %i', (target, progress, expected) => {
    expect(progressAfterDrop(target, progress)).toBe(expected);
  });

  it('a drop on To Do shows the progress of 0 that is sent', () => {
    const task = toBoardTask({ id: 1, status: 'in_progress', completion_percentage: 60 });
    expect(withStatus(task, 'todo', progressAfterDrop('todo', task.progress)).progress).toBe(0);
  });

  it('removing the only collaborator leaves the task unassigned', () => {
    const task = toBoardTask({ id: 1, collaborators: [{ id: 2, name: 'Ann Lee' }] });
    expect(withCollaborators(task, [])).toMatchObject({ collaborators: [], assignee: 'Unassigned' });
  });
});

describe('Mine', () => {
  const user = { id: 2, name: 'Ann Lee' };
  it.each([
    [{ collaborators: [{ id: 2, name: 'Someone' }] }, true],
    [{ collaborators: [{ id: 3, name: 'ann lee' }] }, true],
    [{ assigned_to_name: 'Ann Lee' }, true],
    [{ collaborators: [{ id: 3, name: 'Joann Leeds' }] }, false],
    [{ assigned_to_name: 'Ann Leeuw' }, false],
    [
      {
        collaborators: [
          { id: 3, name: 'Ann' },
          { id: 4, name: 'Lee' },
        ],
      },
      false,
    ],
  ])('%o is the user’s: %s', (record, mine) => {
    expect(isMine(toBoardTask({ id: 1, ...record }), user)).toBe(mine);
  });

  it('without a signed-in user nothing is mine', () => {
    expect(isMine(toBoardTask({ id: 1, collaborators: [{ id: 2, name: 'Ann Lee' }] }), null)).toBe(false);
  });
});

describe('edit dialog body', () => {
  it('sends cleared fields as cleared, not left out', () => {
    const form = taskToForm(
      toBoardTask({ id: 1, title: 'A', due_date: '2025-06-01', project_id: 4, assigned_to: 5, estimated_hours: 2 }),
    );
    const body = editTaskBody({ ...form, due_date: '', project_id: '', assigned_to: '', estimated_hours: '', description: '  ' });
    expect(body).toMatchObject({ due_date: null, project_id: null, assigned_to: null, estimated_hours: 0, description: '' });
  });
});

describe('stored preferences', () => {
  it('ignores values of the wrong type and unreadable text', () => {
    expect(readPrefs('{"activeView":"grid","searchTerm":3,"assignedToMeOnly":true,"statusFilter":"todo"}')).toEqual({
      ...DEFAULT_PREFS,
      assignedToMeOnly: true,
      statusFilter: 'todo',
    });
    expect(readPrefs('{oops')).toEqual(DEFAULT_PREFS);
  });
});

describe('dueDateToSave', () => {
  // A date field typed digit by digit passes through each of these values; one request at the end.
  it.each([
    ['0002-03-15', '2027-01-10', false, undefined],
    ['0020-03-15', '2027-01-10', false, undefined],
    ['0202-03-15', '2027-01-10', false, undefined],
    ['2027-03-15', '2027-01-10', false, '2027-03-15'],
    ['2027-02-30', undefined, false, undefined],
    ['2027-01-10', '2027-01-10', false, undefined],
    ['', '2027-01-10', false, undefined],
    ['', '2027-01-10', true, null],
    ['', undefined, true, undefined],
  ])('%s (stored %s, leaving %s) saves %s', (value, stored, leaving, expected) => {
    expect(dueDateToSave(value, stored, leaving)).toBe(expected);
  });
});
