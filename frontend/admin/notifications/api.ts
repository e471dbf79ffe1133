// The notification list in the signed-in member's scope or the whole portfolio's, and marking read.
import { http, requireSuccess, seg, withQuery } from '@/core/api';
import { pick, pickArray } from '@/core/lib/reply';

type Id = string | number;

export interface NotificationFilters {
  status?: string;
  category?: string;
  type?: string;
  since?: string;
}

export type NotificationScope = { kind: 'user'; userId: Id } | { kind: 'portfolio' };

const scopePath = (portfolioId: Id, scope: NotificationScope) =>
  scope.kind === 'user'
    ? `/portfolios/${seg(portfolioId)}/users/${seg(scope.userId)}/notifications`
    : `/portfolios/${seg(portfolioId)}/notifications`;

export interface NotificationPreference {
  category: string;
  label: string;
  in_app: boolean;
  email: boolean;
}

export const notificationsApi = {
  preferences: async (signal?: AbortSignal): Promise<NotificationPreference[]> =>
    pickArray<NotificationPreference>(
      requireSuccess(await http.request('/auth/notification-preferences', { signal }), 'Failed to load the preferences'),
      'data.preferences',
    ),
  savePreferences: async (preferences: NotificationPreference[]): Promise<NotificationPreference[]> =>
    pickArray<NotificationPreference>(
      requireSuccess(
        await http.sendJson('PUT', '/auth/notification-preferences', { preferences }),
        'Failed to save the preferences',
      ),
      'data.preferences',
    ),
  /** How many of the member's own notifications wait unread. */
  unreadCount: async (portfolioId: Id, userId: Id, signal?: AbortSignal): Promise<number> =>
    Number(
      pick(
        requireSuccess(
          await http.request(`${scopePath(portfolioId, { kind: 'user', userId })}/unread-count`, { signal }),
          'Failed to count the notifications',
        ),
        'data.count',
      ) ?? 0,
    ),
  list: (portfolioId: Id, scope: NotificationScope, page = 1, limit = 20, filters: NotificationFilters = {}) =>
    http.request(withQuery(scopePath(portfolioId, scope), { page, limit, ...filters })),
  markRead: (portfolioId: Id, scope: NotificationScope, notificationId: Id) =>
    http.sendJson('POST', `${scopePath(portfolioId, scope)}/${seg(notificationId)}/mark-read`, {}),
  markAllRead: (portfolioId: Id, scope: NotificationScope) =>
    http.sendJson('POST', `${scopePath(portfolioId, scope)}/mark-all-read`, {}),
};
