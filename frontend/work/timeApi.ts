// Booked time: the member's one running timer, time entries, weekly timesheets, reports and
// invoicing unbilled time. Every call hands back the typed record; failures throw with the
// service's own message.
import { http, seg, withQuery } from '@/core/api';
import { replyData, replyOutcome } from '@/core/api/contract';
import type { components } from '@/core/api/generated/contract';

type Schemas = components['schemas'];
export type ServiceTimer = Schemas['Timer'];
export type TimeEntry = Schemas['TimeEntry'];
export type Timesheet = Schemas['Timesheet'];
export type TimeReport = Schemas['TimeReport'];
export type BilledInvoice = Schemas['Invoice'];

type Id = string | number;
const base = (p: Id) => `/portfolios/${seg(p)}`;

export interface EntryBody {
  task_id?: number;
  hours?: string;
  work_date?: string;
  note?: string;
  version?: number;
}

export interface EntryFilter {
  user_id?: Id;
  task_id?: Id;
  from?: string;
  to?: string;
  unbilled?: boolean;
}

export type ReportGroup = 'project' | 'client' | 'employee';

export const timeApi = {
  getTimer: async (p: Id): Promise<ServiceTimer> =>
    (await replyData('getTimer', http.request(`${base(p)}/timer`), 'Failed to load the timer')).timer,
  /** Chooses the task and, when `running` is named, starts or pauses. */
  setTimer: async (p: Id, body: { task_id?: number; running?: boolean }): Promise<ServiceTimer> =>
    (await replyData('setTimer', http.sendJson('PUT', `${base(p)}/timer`, body), 'Failed to change the timer')).timer,
  resetTimer: async (p: Id): Promise<ServiceTimer> =>
    (await replyData('resetTimer', http.request(`${base(p)}/timer`, { method: 'DELETE' }), 'Failed to reset the timer')).timer,
  /** Books the timer's time as one entry and clears the timer. */
  saveTimer: async (p: Id, note = ''): Promise<TimeEntry> =>
    (await replyData('saveTimer', http.sendJson('POST', `${base(p)}/timer/save`, { note }), 'Failed to save time')).entry,

  listEntries: async (p: Id, filter: EntryFilter = {}): Promise<TimeEntry[]> =>
    (
      await replyData(
        'listTimeEntries',
        http.request(
          withQuery(`${base(p)}/time-entries`, {
            user_id: filter.user_id,
            task_id: filter.task_id,
            from: filter.from,
            to: filter.to,
            unbilled: filter.unbilled ? 1 : undefined,
          }),
        ),
        'Failed to load time entries',
      )
    ).entries,
  addEntry: async (p: Id, body: EntryBody): Promise<TimeEntry> =>
    (await replyData('createTimeEntry', http.sendJson('POST', `${base(p)}/time-entries`, body), 'Failed to book time')).entry,
  updateEntry: async (p: Id, id: Id, body: EntryBody): Promise<TimeEntry> =>
    (
      await replyData(
        'updateTimeEntry',
        http.sendJson('PATCH', `${base(p)}/time-entries/${seg(id)}`, body),
        'Failed to update the time entry',
      )
    ).entry,
  deleteEntry: (p: Id, id: Id): Promise<string> =>
    replyOutcome(
      http.request(`${base(p)}/time-entries/${seg(id)}`, { method: 'DELETE' }),
      'Failed to delete the time entry',
      'Time entry deleted',
    ),

  /** The week holding `date` (today in Johannesburg, as the service counts it, when none). */
  getWeek: async (p: Id, date?: string, userId?: Id): Promise<Timesheet> =>
    (
      await replyData(
        'getTimesheetWeek',
        http.request(withQuery(`${base(p)}/timesheets/week`, { date, user_id: userId })),
        'Failed to load the timesheet',
      )
    ).timesheet,
  setWeekLocked: (p: Id, userId: Id, weekStart: string, locked: boolean): Promise<string> =>
    replyOutcome(
      http.sendJson('POST', `${base(p)}/timesheets/${locked ? 'lock' : 'unlock'}`, {
        user_id: Number(userId),
        week_start: weekStart,
      }),
      locked ? 'Failed to lock the week' : 'Failed to unlock the week',
      locked ? 'Timesheet locked' : 'Timesheet unlocked',
    ),

  report: async (p: Id, group: ReportGroup, from?: string, to?: string): Promise<TimeReport> =>
    (
      await replyData(
        'timeReport',
        http.request(withQuery(`${base(p)}/time-reports`, { group, from, to })),
        'Failed to load the time report',
      )
    ).report,
  /** The report as a file the browser saves: CSV or PDF. */
  reportFilePath: (p: Id, format: 'csv' | 'pdf', group: ReportGroup, from?: string, to?: string) =>
    withQuery(`${base(p)}/time-reports`, { group, from, to, format }),

  invoiceEntries: async (p: Id, entryIds: number[]): Promise<BilledInvoice> =>
    (
      await replyData(
        'invoiceTime',
        http.sendJson('POST', `${base(p)}/time-entries/invoice`, { entry_ids: entryIds }),
        'Failed to invoice the time',
      )
    ).invoice,
};
