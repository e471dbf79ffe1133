// Payment reminders: the business's steps (days from the due date), a client's opt-out and the
// reminders an invoice was sent.
import { http, seg, withQuery } from '@/core/api';
import { replyData, type Page, type ReplyData } from '@/core/api/contract';

type Id = string | number;

export type ReminderSettings = ReplyData<'getReminderSettings'>['settings'];
export type InvoiceReminder = ReplyData<'listInvoiceReminders'>['reminders'][number];

const base = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}`;

export const remindersApi = {
  settings: async (portfolioId: Id): Promise<ReminderSettings> =>
    (await replyData('getReminderSettings', http.request(`${base(portfolioId)}/reminder-settings`), 'Failed to load reminders'))
      .settings,
  save: async (
    portfolioId: Id,
    body: { enabled: boolean; receipts: boolean; steps: number[]; version: number },
  ): Promise<ReminderSettings> =>
    (
      await replyData(
        'saveReminderSettings',
        http.sendJson('PUT', `${base(portfolioId)}/reminder-settings`, body),
        'Failed to save the reminders',
      )
    ).settings,
  runNow: async (portfolioId: Id): Promise<number> =>
    (await replyData('runReminders', http.sendJson('POST', `${base(portfolioId)}/reminders/run`, {}), 'Failed to send reminders'))
      .mailed,
  forInvoice: async (portfolioId: Id, invoiceId: Id, page: number): Promise<Page<InvoiceReminder>> => {
    const data = await replyData(
      'listInvoiceReminders',
      http.request(withQuery(`${base(portfolioId)}/invoices/${seg(invoiceId)}/reminders`, { page, per_page: 20 })),
      'Failed to load the reminders',
    );
    return { items: data.reminders, total: data.pagination.total, pagination: data.pagination };
  },
};

/** "-3, 0, 7, 14" as days; null when any part is not a whole number. */
export function parseSteps(text: string): number[] | null {
  const parts = text.split(/[,;\s]+/).filter((p) => p !== '');
  if (!parts.every((p) => /^[-+]?\d+$/.test(p))) return null;
  return [...new Set(parts.map(Number))].sort((a, b) => a - b);
}

/** "3 days before", "On the due date", "7 days after". */
export function stepLabel(days: number): string {
  if (days === 0) return 'On the due date';
  const n = Math.abs(days);
  return `${n} ${n === 1 ? 'day' : 'days'} ${days < 0 ? 'before' : 'after'}`;
}

export const clientRemindersApi = {
  get: async (portfolioId: Id, clientId: Id): Promise<boolean> =>
    (
      await replyData(
        'getClientReminders',
        http.request(`${base(portfolioId)}/clients/${seg(clientId)}/reminders`),
        'Failed to load the reminder choice',
      )
    ).opted_out,
  set: async (portfolioId: Id, clientId: Id, optedOut: boolean): Promise<boolean> =>
    (
      await replyData(
        'setClientReminders',
        http.sendJson('PUT', `${base(portfolioId)}/clients/${seg(clientId)}/reminders`, { opted_out: optedOut }),
        'Failed to change the reminder choice',
      )
    ).opted_out,
};
