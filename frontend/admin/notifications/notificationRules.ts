// Pure rules of the notification list: filters to query keys, reading pages, type tabs.
import { pick, pickObject } from '@/core/lib/reply';
import type { NotificationFilters } from './api';

export interface AppNotification {
  id: number | string;
  title?: string;
  message?: string;
  category?: string;
  type?: string;
  status?: string;
  link?: string;
  created_at?: string;
}

/** The app path a notification opens: only paths of this app, never another address. */
export function notificationPath(n: AppNotification): string | null {
  const link = typeof n.link === 'string' ? n.link.trim() : '';
  return link.startsWith('/') && !link.startsWith('//') ? link : null;
}

export interface FilterState {
  status: string;
  category: string;
  type: string;
  since: string;
}

export const DEFAULT_FILTERS: FilterState = { status: 'all', category: 'all', type: 'all', since: '' };

/** "all" and an empty since send nothing; since (typed in local time) goes as an instant. */
export function filterQuery(filters: FilterState): NotificationFilters {
  const query: NotificationFilters = {};
  if (filters.status !== 'all') query.status = filters.status;
  if (filters.category !== 'all') query.category = filters.category;
  if (filters.type !== 'all') query.type = filters.type;
  if (filters.since) {
    const instant = new Date(filters.since);
    query.since = Number.isNaN(instant.getTime()) ? filters.since : instant.toISOString();
  }
  return query;
}

export interface NotificationPage {
  rows: AppNotification[];
  total: number;
  totalPages: number;
}

export function readNotificationPage(reply: unknown): NotificationPage {
  const object = pickObject(reply, 'data', 'message') ?? reply;
  const rowsFound = pick<unknown>(object, 'notifications', 'logs', 'items', 'data');
  const rows = Array.isArray(rowsFound) ? (rowsFound as AppNotification[]) : [];
  const paging = pick<Record<string, unknown>>(object, 'pagination', 'meta') ?? {};
  const total = Number(pick(paging, 'total') ?? rows.length);
  const totalPages = Number(pick(paging, 'total_pages', 'pages') ?? 1);
  return { rows, total, totalPages: Math.max(1, totalPages) };
}

export const shownType = (n: AppNotification) => n.type || 'in_app';

/** "All" with every loaded row, then one tab per type among them (sorted). */
export function typeTabs(rows: AppNotification[]): { type: string; count: number }[] {
  const counts = new Map<string, number>();
  for (const row of rows) counts.set(shownType(row), (counts.get(shownType(row)) ?? 0) + 1);
  return [
    { type: 'all', count: rows.length },
    ...[...counts.entries()].sort(([a], [b]) => a.localeCompare(b)).map(([type, count]) => ({ type, count })),
  ];
}
