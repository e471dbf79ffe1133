// The service's recorded replies (service/contract/samples/) through the work API modules: each
// call hands back the record the reply carries, and the board and tracker read them as sent.
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { OperationId } from '@/core/api/contract';
import { sampleData } from '@/core/testing/contractSamples';
import { serveSample } from '@/core/testing/serveSamples';
import { workApi } from './api';
import { recurringApi } from './recurringApi';
import { timeApi } from './timeApi';
import { emptyProjectForm, projectBody } from './projects/projectRules';
import { toBoardTask } from './tasks/taskRules';
import { INITIAL_TIMER, elapsedSeconds, timerReducer } from './time/timerRules';

afterEach(() => vi.unstubAllGlobals());

describe('work readers over the service replies', () => {
  it.each<[OperationId, string, () => Promise<unknown>, () => unknown]>([
    ['listProjects', 'GET /portfolios/7/projects', () => workApi.listProjects(7), () => sampleData('listProjects').projects],
    ['getProject', 'GET /portfolios/7/projects/2', () => workApi.projectRecord(7, 2), () => sampleData('getProject').project],
    ['listTasks', 'GET /portfolios/7/tasks', () => workApi.listTasks(7), () => sampleData('listTasks').tasks],
    ['getTimer', 'GET /portfolios/7/timer', () => timeApi.getTimer(7), () => sampleData('getTimer').timer],
    ['setTimer', 'PUT /portfolios/7/timer', () => timeApi.setTimer(7, { running: true }), () => sampleData('setTimer').timer],
    ['resetTimer', 'DELETE /portfolios/7/timer', () => timeApi.resetTimer(7), () => null],
    ['saveTimer', 'POST /portfolios/7/timer/save', () => timeApi.saveTimer(7), () => sampleData('saveTimer').entry],
    [
      'listTimeEntries',
      'GET /portfolios/7/time-entries?user_id=3&unbilled=1',
      () => timeApi.listEntries(7, { user_id: 3, unbilled: true }),
      () => sampleData('listTimeEntries').entries,
    ],
    [
      'createTimeEntry',
      'POST /portfolios/7/time-entries',
      () => timeApi.addEntry(7, { task_id: 1, hours: '1.5' }),
      () => sampleData('createTimeEntry').entry,
    ],
    [
      'updateTimeEntry',
      'PATCH /portfolios/7/time-entries/4',
      () => timeApi.updateEntry(7, 4, { note: 'x' }),
      () => sampleData('updateTimeEntry').entry,
    ],
    [
      'getTimesheetWeek',
      'GET /portfolios/7/timesheets/week?date=2027-01-06',
      () => timeApi.getWeek(7, '2027-01-06'),
      () => sampleData('getTimesheetWeek').timesheet,
    ],
    [
      'timeReport',
      'GET /portfolios/7/time-reports?group=client',
      () => timeApi.report(7, 'client'),
      () => sampleData('timeReport').report,
    ],
    [
      'invoiceTime',
      'POST /portfolios/7/time-entries/invoice',
      () => timeApi.invoiceEntries(7, [1]),
      () => sampleData('invoiceTime').invoice,
    ],
    [
      'createProject',
      'POST /portfolios/7/projects',
      () => workApi.createProject(7, projectBody({ ...emptyProjectForm(), name: 'Audit' }, 'create')),
      () => sampleData('createProject').project,
    ],
    [
      'updateProject',
      'PATCH /portfolios/7/projects/2',
      () => workApi.updateProject(7, 2, { description: 'Year-end audit', version: 1 }),
      () => sampleData('updateProject').project,
    ],
    [
      'createTask',
      'POST /portfolios/7/tasks',
      () => workApi.createTask(7, { title: 'Fieldwork' }),
      () => sampleData('createTask').task,
    ],
    [
      'updateTaskStatus',
      'PATCH /portfolios/7/tasks/9/status',
      () => workApi.updateTaskStatus(7, 9, { status: 'in_progress', version: 2 }),
      () => sampleData('updateTaskStatus').task,
    ],
    [
      'setTaskCollaborators',
      'PATCH /portfolios/7/tasks/9/collaborators',
      () => workApi.patchPortfolioTaskCollaborators(7, 9, []),
      () => sampleData('setTaskCollaborators').task,
    ],
    ['listClients', 'GET /portfolios/7/clients', () => workApi.listClients(7), () => sampleData('listClients').clients],
    [
      'listTaskRecurrences',
      'GET /portfolios/7/task-recurrences',
      () => recurringApi.list(7),
      () => sampleData('listTaskRecurrences').recurrences,
    ],
  ])('%s', async (operation, line, call, expected) => {
    const sent = serveSample(operation);
    expect(await call()).toEqual(expected());
    expect(sent).toEqual([line]);
  });

  it('a status change hands the board the version the service replied with', () => {
    const saved = sampleData('updateTaskStatus').task;
    const before = sampleData('createTask').task;
    expect(saved.version).toBeGreaterThan(before.version);
    expect(toBoardTask(saved).version).toBe(saved.version);
  });

  it('the board shows a recorded task with its booked hours and rate', () => {
    const recorded = sampleData('listTasks').tasks[0];
    const task = toBoardTask(recorded);
    expect(task.title).toBe(recorded.title);
    expect(task.actualHours).toBe(recorded.actual_hours);
    expect(task.hourlyRate).toBe(recorded.hourly_rate ?? undefined);
  });

  it('the tracker takes the recorded running timer', () => {
    const timer = sampleData('getTimer').timer;
    if (!timer) throw new Error('the recorded timer runs');
    const state = timerReducer(INITIAL_TIMER, { type: 'server', timer, now: 1_000_000 });
    expect(state.selectedTaskId).toBe(String(timer.task_id));
    expect(elapsedSeconds(state, 1_000_000)).toBe(timer.elapsed_seconds);
  });
});
