// The notification list in the signed-in member's scope or the whole portfolio's, and marking read.
import { http, seg, withQuery } from '@/core/api';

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

export const notificationsApi = {
  list: (portfolioId: Id, scope: NotificationScope, page = 1, limit = 20, filters: NotificationFilters = {}) =>
    http.request(withQuery(scopePath(portfolioId, scope), { page, limit, ...filters })),
  markRead: (portfolioId: Id, scope: NotificationScope, notificationId: Id) =>
    http.sendJson('POST', `${scopePath(portfolioId, scope)}/${seg(notificationId)}/mark-read`, {}),
  markAllRead: (portfolioId: Id, scope: NotificationScope) =>
    http.sendJson('POST', `${scopePath(portfolioId, scope)}/mark-all-read`, {}),
};
