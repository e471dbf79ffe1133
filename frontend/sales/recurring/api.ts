// Recurring invoices: schedules that repeat an invoice or a recurring catalogue entry, and the
// invoices each due date made.
import { http, seg, withQuery } from '@/core/api';
import { replyData, type Page, type ReplyData } from '@/core/api/contract';

type Id = string | number;

export type RecurringInvoice = ReplyData<'getRecurringInvoice'>['recurring_invoice'];
export type RecurringRun = ReplyData<'getRecurringInvoice'>['runs'][number];
export type RecurringPass = ReplyData<'runRecurringInvoices'>['pass'];
export type Frequency = RecurringInvoice['frequency'];

export const FREQUENCIES: ReadonlyArray<{ value: Frequency; label: string }> = [
  { value: 'weekly', label: 'Weekly' },
  { value: 'monthly', label: 'Monthly' },
  { value: 'quarterly', label: 'Quarterly' },
  { value: 'yearly', label: 'Yearly' },
];

/** What a new schedule repeats, when it runs and what each run does. */
export interface ScheduleBody {
  invoice_id?: number;
  product_id?: number;
  client_id?: number;
  frequency?: Frequency;
  day_of_month?: number;
  start_date: string;
  end_date?: string;
  count?: number;
  due_days?: number;
  delivery: 'draft' | 'send';
}

const path = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/recurring-invoices`;

export const recurringApi = {
  list: async (portfolioId: Id, page: number): Promise<Page<RecurringInvoice>> => {
    const data = await replyData(
      'listRecurringInvoices',
      http.request(withQuery(path(portfolioId), { page, per_page: 20 })),
      'Failed to load recurring invoices',
    );
    return { items: data.recurring_invoices, total: data.pagination.total, pagination: data.pagination };
  },
  create: async (portfolioId: Id, body: ScheduleBody): Promise<ReplyData<'createRecurringInvoice'>> =>
    replyData('createRecurringInvoice', http.sendJson('POST', path(portfolioId), body), 'Failed to create the schedule'),
  history: async (portfolioId: Id, id: Id, page: number): Promise<Page<RecurringRun>> => {
    const data = await replyData(
      'getRecurringInvoice',
      http.request(withQuery(`${path(portfolioId)}/${seg(id)}`, { page, per_page: 20 })),
      'Failed to load the schedule',
    );
    return { items: data.runs, total: data.pagination.total, pagination: data.pagination };
  },
  setStatus: async (portfolioId: Id, schedule: RecurringInvoice, status: 'active' | 'paused'): Promise<RecurringInvoice> =>
    (
      await replyData(
        'updateRecurringInvoice',
        http.sendJson('PATCH', `${path(portfolioId)}/${seg(schedule.id)}`, { status, version: schedule.version }),
        'Failed to change the schedule',
      )
    ).recurring_invoice,
  runNow: async (portfolioId: Id): Promise<RecurringPass> =>
    (
      await replyData(
        'runRecurringInvoices',
        http.sendJson('POST', `${path(portfolioId)}/run`, {}),
        'Failed to run the schedules',
      )
    ).pass,
};

/** The body of the new-schedule form: only what is filled in, numbers as numbers. */
export function scheduleBody(form: {
  source: 'invoice' | 'product';
  invoiceId: string;
  productId: string;
  clientId: string;
  frequency: Frequency | '';
  dayOfMonth: string;
  startDate: string;
  ends: 'never' | 'date' | 'count';
  endDate: string;
  count: string;
  dueDays: string;
  delivery: 'draft' | 'send';
}): ScheduleBody {
  const number = (text: string) => (text.trim() === '' ? undefined : Number(text.trim()));
  const body: ScheduleBody = { start_date: form.startDate, delivery: form.delivery };
  if (form.source === 'invoice') body.invoice_id = number(form.invoiceId);
  else {
    body.product_id = number(form.productId);
    body.client_id = number(form.clientId);
  }
  if (form.frequency) body.frequency = form.frequency;
  if (form.frequency !== 'weekly' && number(form.dayOfMonth) !== undefined) body.day_of_month = number(form.dayOfMonth);
  if (form.ends === 'date' && form.endDate) body.end_date = form.endDate;
  if (form.ends === 'count' && number(form.count) !== undefined) body.count = number(form.count);
  if (number(form.dueDays) !== undefined) body.due_days = number(form.dueDays);
  for (const key of Object.keys(body) as (keyof ScheduleBody)[]) if (body[key] === undefined) delete body[key];
  return body;
}
