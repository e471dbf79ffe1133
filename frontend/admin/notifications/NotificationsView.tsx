import { useState } from 'react';
import { RefreshCw } from 'lucide-react';
import { Link } from 'react-router';
import { errorMessage, isSuccess } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { formatDateTime } from '@/core/lib/dates';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardHeader, CardTitle, Field, Input, TableHead, cn, TabStrip } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { notificationsApi, type NotificationScope } from './api';
import { NotificationPreferencesCard } from './NotificationPreferencesCard';
import {
  DEFAULT_FILTERS,
  filterQuery,
  notificationPath,
  readNotificationPage,
  shownType,
  typeTabs,
  type AppNotification,
  type FilterState,
} from './notificationRules';

const STATUS = [
  ['all', 'Any status'],
  ['unread', 'Unread'],
  ['read', 'Read'],
  ['sent', 'Sent'],
];
const CATEGORY = [
  ['all', 'Any category'],
  ['task', 'Task'],
  ['billing', 'Billing'],
  ['system', 'System'],
];
const TYPE = [
  ['all', 'Any type'],
  ['in_app', 'In-app'],
  ['email', 'Email'],
  ['sms', 'SMS'],
  ['push', 'Push'],
  ['webhook', 'Webhook'],
];
const PAGE_SIZES = [10, 20, 50, 100];

export default function NotificationsView() {
  const { currentPortfolio, user } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const userId = user?.id;
  const [scopeKind, setScopeKind] = useState<'user' | 'portfolio'>(userId === undefined ? 'portfolio' : 'user');
  const [filters, setFilters] = useState<FilterState>(DEFAULT_FILTERS);
  const [page, setPage] = useState(1);
  const [perPage, setPerPage] = useState(20);
  const [actionError, setActionError] = useState<string | null>(null);
  const scope: NotificationScope =
    scopeKind === 'user' && userId !== undefined ? { kind: 'user', userId } : { kind: 'portfolio' };

  const list = useResource(
    portfolioId === undefined
      ? null
      : async () => {
          const reply = await notificationsApi.list(portfolioId, scope, page, perPage, filterQuery(filters));
          if (!isSuccess(reply)) throw new Error('Failed to load notifications');
          return readNotificationPage(reply);
        },
    [portfolioId, userId, scopeKind, page, perPage, filters],
    { errorMessage: 'Failed to load notifications' },
  );
  const rows = list.data?.rows ?? [];

  // Any change of what is listed starts again at page 1.
  const changeFilter = (patch: Partial<FilterState>) => {
    setFilters((previous) => ({ ...previous, ...patch }));
    setPage(1);
  };
  const showRead = (ids: Set<string> | 'all') =>
    list.setData((data) =>
      data
        ? { ...data, rows: data.rows.map((n) => (ids === 'all' || ids.has(String(n.id)) ? { ...n, status: 'read' } : n)) }
        : data,
    );
  const markRead = async (notification: AppNotification) => {
    setActionError(null);
    try {
      await notificationsApi.markRead(portfolioId!, scope, notification.id);
      showRead(new Set([String(notification.id)]));
    } catch (error) {
      setActionError(errorMessage(error, 'Failed to mark the notification read'));
    }
  };
  const markAll = async () => {
    setActionError(null);
    try {
      const reply = await notificationsApi.markAllRead(portfolioId!, scope);
      if (!isSuccess(reply)) throw new Error('Failed to mark all notifications read');
      showRead('all');
    } catch (error) {
      setActionError(errorMessage(error, 'Failed to mark all notifications read'));
    }
  };

  return (
    <div className="space-y-6">
      <div>
        <h1 className="text-2xl font-semibold">Notifications</h1>
        <p className="text-sm text-muted-foreground">
          {scopeKind === 'user' ? 'Your notifications' : 'Portfolio-scoped notifications'}
        </p>
      </div>
      <Card>
        <CardHeader>
          <CardTitle>Filters</CardTitle>
        </CardHeader>
        <CardContent className="grid gap-4 md:grid-cols-3 lg:grid-cols-7 lg:items-end">
          <Field label="Scope" htmlFor="notifications-scope">
            <Select
              id="notifications-scope"
              value={scopeKind}
              onChange={(e) => {
                setScopeKind(e.target.value as 'user' | 'portfolio');
                setPage(1);
              }}
            >
              <option value="user" disabled={userId === undefined}>
                My notifications
              </option>
              <option value="portfolio">Portfolio</option>
            </Select>
          </Field>
          {(
            [
              ['status', 'Status', STATUS],
              ['category', 'Category', CATEGORY],
              ['type', 'Type', TYPE],
            ] as const
          ).map(([key, label, choices]) => (
            <Field key={key} label={label} htmlFor={`notifications-${key}`}>
              <Select id={`notifications-${key}`} value={filters[key]} onChange={(e) => changeFilter({ [key]: e.target.value })}>
                {choices.map(([value, text]) => (
                  <option key={value} value={value}>
                    {text}
                  </option>
                ))}
              </Select>
            </Field>
          ))}
          <Field label="Since" htmlFor="notifications-since">
            <Input
              id="notifications-since"
              type="datetime-local"
              value={filters.since}
              onChange={(e) => changeFilter({ since: e.target.value })}
            />
          </Field>
          <Field label="Per page" htmlFor="notifications-per-page">
            <Select
              id="notifications-per-page"
              value={String(perPage)}
              onChange={(e) => {
                setPerPage(Number(e.target.value));
                setPage(1);
              }}
            >
              {PAGE_SIZES.map((size) => (
                <option key={size} value={size}>
                  {size} / page
                </option>
              ))}
            </Select>
          </Field>
          <Button
            variant="outline"
            onClick={() => {
              setFilters(DEFAULT_FILTERS);
              setPerPage(20);
              setPage(1);
            }}
          >
            Reset
          </Button>
        </CardContent>
      </Card>

      <Card>
        <CardHeader className="flex-row flex-wrap items-center justify-between gap-2 space-y-0">
          <CardTitle>Notifications ({list.data?.total ?? 0})</CardTitle>
          <div className="flex gap-2">
            <Button variant="outline" size="sm" onClick={list.reload}>
              <RefreshCw className="h-4 w-4" aria-hidden="true" /> Refresh
            </Button>
            <Button size="sm" disabled={rows.length === 0} onClick={() => void markAll()}>
              Mark all read
            </Button>
          </div>
        </CardHeader>
        <CardContent className="space-y-4">
          <ErrorBanner message={list.error ?? actionError} />
          <TabStrip
            tabs={typeTabs(rows).map((t) => ({ key: t.type, label: `${t.type === 'all' ? 'All' : t.type} (${t.count})` }))}
            value={filters.type}
            onChange={(type) => changeFilter({ type })}
          />
          <div className="overflow-x-auto">
            <table className="w-full text-sm">
              <TableHead columns={['Title', 'Message', 'Category', 'Type', 'Status', 'Created', '']} cellClassName="px-3 py-2" />
              <tbody>
                {list.loading ? (
                  <tr>
                    <td colSpan={7} className="px-3 py-6 text-center text-muted-foreground">
                      Loading…
                    </td>
                  </tr>
                ) : rows.length === 0 ? (
                  <tr>
                    <td colSpan={7} className="px-3 py-6 text-center text-muted-foreground">
                      No notifications
                    </td>
                  </tr>
                ) : (
                  rows.map((n) => (
                    <tr
                      key={n.id}
                      className={cn('border-b border-border last:border-0', n.status === 'unread' && 'bg-primary/5 font-medium')}
                    >
                      <td className="px-3 py-2">
                        {notificationPath(n) ? (
                          <Link
                            to={notificationPath(n)!}
                            className="text-primary hover:underline"
                            onClick={() => n.status === 'unread' && void markRead(n)}
                          >
                            {n.title || '(no title)'}
                          </Link>
                        ) : (
                          n.title || '(no title)'
                        )}
                      </td>
                      <td className="max-w-xs truncate px-3 py-2" title={n.message}>
                        {n.message}
                      </td>
                      <td className="px-3 py-2">{n.category || 'general'}</td>
                      <td className="px-3 py-2">{shownType(n)}</td>
                      <td className="px-3 py-2">{n.status || 'unknown'}</td>
                      <td className="px-3 py-2">{formatDateTime(n.created_at)}</td>
                      <td className="px-3 py-2">
                        {n.status !== 'read' ? (
                          <Button
                            size="sm"
                            variant="outline"
                            aria-label={`Mark read: ${n.title ?? n.id}`}
                            onClick={() => void markRead(n)}
                          >
                            Mark read
                          </Button>
                        ) : null}
                      </td>
                    </tr>
                  ))
                )}
              </tbody>
            </table>
          </div>
          <nav className="flex items-center justify-between text-sm" aria-label="Pages">
            <span>
              Page {page} of {list.data?.totalPages ?? 1}
            </span>
            <div className="flex gap-2">
              <Button size="sm" variant="outline" disabled={page <= 1} onClick={() => setPage(page - 1)}>
                Prev
              </Button>
              <Button
                size="sm"
                variant="outline"
                disabled={page >= (list.data?.totalPages ?? 1)}
                onClick={() => setPage(page + 1)}
              >
                Next
              </Button>
            </div>
          </nav>
        </CardContent>
      </Card>
      <NotificationPreferencesCard />
    </div>
  );
}
