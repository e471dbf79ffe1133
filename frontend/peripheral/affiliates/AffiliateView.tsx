import { useEffect, useState } from 'react';
import { RefreshCw } from 'lucide-react';
import { useAuth } from '@/core/auth/AuthState';
import { PUBLIC_LINK_BASE } from '@/core/config';
import { toast } from '@/core/lib/toast';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, TabStrip } from '@/core/ui';
import { Skeleton } from '@/core/ui/Feedback';
import { affiliatesApi } from './api';
import {
  defaultLinkBase,
  displayCurrency,
  figures,
  formatCents,
  loadFailureTitle,
  newestFirst,
  payloadOf,
  payoutTime,
  readEarnings,
  readLinks,
  readPayouts,
  type AffiliateBalance,
  type AffiliateStats,
} from './affiliateRules';
import { EarningsTab } from './EarningsTab';
import { LinksTab } from './LinksTab';
import { MarketingTab } from './MarketingTab';
import { PayoutsTab } from './PayoutsTab';

type Tab = 'links' | 'earnings' | 'payouts' | 'marketing';
const TABS = [
  { key: 'links' as const, label: 'Links' },
  { key: 'earnings' as const, label: 'Earnings' },
  { key: 'payouts' as const, label: 'Request Payouts' },
  { key: 'marketing' as const, label: 'Marketing Material' },
];

async function loadAll(pageSize: number, offset: number) {
  const [stats, links, balance, earnings, payouts] = await Promise.all([
    affiliatesApi.getAffiliateStats(),
    affiliatesApi.listAffiliateLinks(),
    affiliatesApi.getAffiliateBalance(),
    affiliatesApi.listAffiliateEarnings(pageSize, offset),
    affiliatesApi.listAffiliatePayouts(),
  ]);
  const earningsPage = readEarnings(earnings);
  return {
    stats: payloadOf<AffiliateStats>(stats),
    balance: payloadOf<AffiliateBalance>(balance),
    links: newestFirst(readLinks(links), (l) => l.created_at),
    earnings: { ...earningsPage, earnings: newestFirst(earningsPage.earnings, (e) => e.created_at) },
    payouts: newestFirst(readPayouts(payouts), payoutTime),
  };
}

function FigureCard({ label, value, loading }: { label: string; value: string; loading: boolean }) {
  return (
    <Card data-testid={`affiliate-card-${label}`}>
      <CardContent className="space-y-1 p-4">
        <p className="text-sm text-muted-foreground">{label}</p>
        {loading ? <Skeleton className="h-7 w-20" /> : <p className="text-2xl font-semibold">{value}</p>}
      </CardContent>
    </Card>
  );
}

export default function AffiliateView() {
  const { currentPortfolio } = useAuth();
  const [tab, setTab] = useState<Tab>('links');
  const [pageSize, setPageSize] = useState(50);
  const [offset, setOffset] = useState(0);
  const [selectedCode, setSelectedCode] = useState('');
  const loaded = useResource((_signal) => loadAll(pageSize, offset), [pageSize, offset], {
    errorMessage: 'Failed to load affiliates',
  });
  const data = loaded.data;

  useEffect(() => {
    if (loaded.error) toast({ title: loadFailureTitle(loaded.error), description: loaded.error, variant: 'destructive' });
  }, [loaded.error]);
  useEffect(() => {
    if (!selectedCode && data && data.links.length > 0) setSelectedCode(data.links[0].code);
  }, [data, selectedCode]);

  const links = data?.links ?? [];
  const stats = data?.stats ?? {};
  const currency = displayCurrency(currentPortfolio, data?.balance ?? null, data?.stats ?? null);
  const shown = figures(stats, data?.balance ?? null, links.length);
  const linkBase = stats.link_base || defaultLinkBase(PUBLIC_LINK_BASE);
  const assetHost = stats.marketing_asset_base || PUBLIC_LINK_BASE;
  const busy = loaded.loading;

  return (
    <div className="space-y-6 p-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <h1 className="text-2xl font-semibold">Affiliates</h1>
        <Button variant="outline" onClick={loaded.reload} disabled={busy}>
          <RefreshCw className="mr-2 h-4 w-4" aria-hidden="true" />
          Refresh
        </Button>
      </div>
      <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-5">
        <FigureCard label="Clicks" value={String(shown.clicks)} loading={busy && !data} />
        <FigureCard label="Conversions" value={String(shown.conversions)} loading={busy && !data} />
        <FigureCard label="Links" value={String(shown.links)} loading={busy && !data} />
        <FigureCard label="Balance" value={formatCents(shown.balanceCents, currency)} loading={busy && !data} />
        <FigureCard label="Commission" value={`${Number(shown.commissionPercent).toFixed(1)}%`} loading={busy && !data} />
      </div>
      <TabStrip tabs={TABS} value={tab} onChange={setTab} label="Affiliate sections" />
      {tab === 'links' ? <LinksTab links={links} loading={busy} linkBase={linkBase} onChanged={loaded.reload} /> : null}
      {tab === 'earnings' ? (
        <EarningsTab
          page={data?.earnings}
          currency={currency}
          pageSize={pageSize}
          offset={offset}
          loading={busy}
          onPageSize={(size) => {
            setPageSize(size);
            setOffset(0);
          }}
          onOffset={setOffset}
        />
      ) : null}
      {tab === 'payouts' ? (
        <PayoutsTab
          payouts={data?.payouts ?? []}
          balanceCents={shown.balanceCents}
          currency={currency}
          loading={busy}
          onChanged={loaded.reload}
        />
      ) : null}
      {tab === 'marketing' ? (
        <MarketingTab
          links={links}
          selectedCode={selectedCode}
          onSelectCode={setSelectedCode}
          linkBase={linkBase}
          assetHost={assetHost}
        />
      ) : null}
    </div>
  );
}
