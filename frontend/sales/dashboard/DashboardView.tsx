import { ArrowDownRight, ArrowUpRight, Hand } from 'lucide-react';
import { requireSuccess } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { useResource } from '@/core/lib/useResource';
import { Card, CardContent, CardDescription, CardHeader, CardTitle, cn } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { dashboardApi, readOverview } from './api';
import DashboardCharts from './DashboardCharts';
import {
  activeProjects,
  buildCards,
  formatActivityTime,
  invoiceCounts,
  recentActivity,
  type Card as Figure,
} from './dashboardRules';

const TONES = { success: 'bg-success', warning: 'bg-amber-500', info: 'bg-primary' } as const;

function FigureCard({ card }: { card: Figure }) {
  const Arrow = card.trend === 'up' ? ArrowUpRight : ArrowDownRight;
  return (
    <Card data-testid="dashboard-card">
      <CardContent className="space-y-1 pt-6">
        <p className="text-sm text-muted-foreground">{card.title}</p>
        <p className="text-2xl font-semibold" data-testid="dashboard-card-value">
          {card.value}
        </p>
        {card.change && (
          <p className="flex items-center gap-1 text-xs text-muted-foreground">
            <Arrow className={cn('h-3 w-3', card.trend === 'up' ? 'text-success' : 'text-destructive')} aria-hidden="true" />
            {card.change}
          </p>
        )}
        <p className="text-xs text-muted-foreground">{card.caption}</p>
        {card.bar !== undefined && (
          <div className="h-1.5 rounded bg-muted" role="img" aria-label={`${card.bar}% collected`}>
            <div className="h-1.5 rounded bg-success" style={{ width: `${card.bar}%` }} />
          </div>
        )}
      </CardContent>
    </Card>
  );
}

export default function DashboardView() {
  const { user, currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const overview = useResource(
    portfolioId === undefined
      ? null
      : async () =>
          readOverview(requireSuccess(await dashboardApi.getDashboardOverview(portfolioId), 'Failed to load dashboard overview')),
    [portfolioId],
    { errorMessage: 'Failed to load dashboard overview' },
  );
  const o = overview.data;
  const counts = o ? invoiceCounts(o) : undefined;
  const cards = o ? buildCards(o) : [];
  const showProjects = cards.some((card) => card.title === 'Active Projects');

  return (
    <div className="space-y-6">
      <header>
        {/* A drawn wave, not the emoji: machines without an emoji font showed a box. */}
        <h1 className="flex items-center gap-2 text-2xl font-bold">
          {`Welcome Back, ${user?.first_name || 'User'}!`}
          <Hand className="h-6 w-6 text-primary" aria-hidden="true" />
        </h1>
        <p className="text-muted-foreground">{`Here's what's happening with ${currentPortfolio?.name || 'your business'} today.`}</p>
      </header>
      <ErrorBanner message={overview.error} />
      {!o ? (
        overview.loading && (
          <div aria-busy="true" aria-label="Loading dashboard" className="space-y-4">
            <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-3">
              {Array.from({ length: 6 }, (_, i) => (
                <div key={i} className="h-28 animate-pulse rounded-lg bg-muted" />
              ))}
            </div>
            <div className="grid gap-4 lg:grid-cols-2">
              <div className="h-72 animate-pulse rounded-lg bg-muted" />
              <div className="h-72 animate-pulse rounded-lg bg-muted" />
            </div>
          </div>
        )
      ) : (
        <>
          <section aria-label="Key figures" className="grid gap-4 sm:grid-cols-2 lg:grid-cols-3">
            {cards.map((card) => (
              <FigureCard key={card.title} card={card} />
            ))}
          </section>
          <DashboardCharts overview={o} />
          <div className="grid gap-4 lg:grid-cols-2">
            <Card>
              <CardHeader>
                <CardTitle>Recent Activity</CardTitle>
                <CardDescription>Latest updates from your business operations</CardDescription>
              </CardHeader>
              <CardContent>
                <ul className="space-y-3" data-testid="recent-activity">
                  {recentActivity(o).map((entry) => (
                    <li key={entry.key} className="flex items-start gap-3 text-sm">
                      <span className={cn('mt-1.5 h-2 w-2 shrink-0 rounded-full', TONES[entry.tone])} aria-hidden="true" />
                      <span className="flex-1">{entry.text}</span>
                      <span className="text-xs text-muted-foreground">{formatActivityTime(entry.raw)}</span>
                    </li>
                  ))}
                </ul>
              </CardContent>
            </Card>
            <Card>
              <CardHeader>
                <CardTitle>Business Status</CardTitle>
                <CardDescription>Current status of your operations</CardDescription>
              </CardHeader>
              <CardContent>
                <ul className="space-y-2 text-sm" data-testid="business-status">
                  <li>{`${counts?.pending ?? 0} Pending Invoices`}</li>
                  <li>{`${counts?.overdue ?? 0} Overdue Invoices`}</li>
                  {showProjects && <li>{`${activeProjects(o)} Active Projects`}</li>}
                </ul>
              </CardContent>
            </Card>
          </div>
        </>
      )}
    </div>
  );
}
