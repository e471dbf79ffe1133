// Recurring tasks (EMP201 monthly by the 7th, VAT201 every two months): typed records, failures
// thrown with the service's own message.
import { http, seg } from '@/core/api';
import { replyData, replyOutcome } from '@/core/api/contract';
import type { components } from '@/core/api/generated/contract';

export type TaskRecurrence = components['schemas']['TaskRecurrence'];
type Id = string | number;

export interface RecurrenceBody {
  title: string;
  day_of_month: number;
  interval_months: number;
  /** YYYY-MM; this month when left out. */
  first_period?: string;
  lead_days: number;
  project_id?: number | null;
}

const path = (p: Id) => `/portfolios/${seg(p)}/task-recurrences`;

export const recurringApi = {
  list: async (p: Id): Promise<TaskRecurrence[]> =>
    (await replyData('listTaskRecurrences', http.request(path(p)), 'Failed to load recurring tasks')).recurrences,
  create: async (p: Id, body: RecurrenceBody): Promise<TaskRecurrence> =>
    (await replyData('createTaskRecurrence', http.sendJson('POST', path(p), body), 'Failed to create the recurring task'))
      .recurrence,
  remove: (p: Id, id: Id): Promise<string> =>
    replyOutcome(
      http.request(`${path(p)}/${seg(id)}`, { method: 'DELETE' }),
      'Failed to delete the recurring task',
      'Recurring task deleted',
    ),
};
