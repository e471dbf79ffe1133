import { describe, expect, it } from 'vitest';
import { DEFAULT_FILTERS, filterQuery, readNotificationPage, typeTabs } from './notificationRules';

describe('notification pages', () => {
  it('reads rows under logs with paging under meta', () => {
    const reply = { success: true, data: { logs: [{ id: 1 }, { id: 2 }], meta: { total: 42, pages: 3 } } };
    expect(readNotificationPage(reply)).toEqual({ rows: [{ id: 1 }, { id: 2 }], total: 42, totalPages: 3 });
  });

  it('falls back to the row count and one page', () => {
    const reply = { success: true, message: { notifications: [{ id: 1 }] } };
    expect(readNotificationPage(reply)).toEqual({ rows: [{ id: 1 }], total: 1, totalPages: 1 });
  });
});

it('counts rows without type under in_app, after an "All" tab', () => {
  expect(typeTabs([{ id: 1 }, { id: 2, type: 'email' }, { id: 3, type: 'in_app' }])).toEqual([
    { type: 'all', count: 3 },
    { type: 'email', count: 1 },
    { type: 'in_app', count: 2 },
  ]);
});

it('sends only set filters, the since time as an instant', () => {
  expect(filterQuery(DEFAULT_FILTERS)).toEqual({});
  const query = filterQuery({ status: 'unread', category: 'all', type: 'email', since: '2026-03-01T08:30' });
  expect(query.status).toBe('unread');
  expect(query.type).toBe('email');
  expect(query.category).toBeUndefined();
  expect(new Date(query.since!).getTime()).toBe(new Date('2026-03-01T08:30').getTime());
});
