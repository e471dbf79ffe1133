import { formatDateTime } from '@/core/lib/dates';
import { Card, CardContent, CardHeader, CardTitle, EmptyState, Pager, TableHead } from '@/core/ui';
import { Select } from '@/core/ui/Select';
import { formatCents, type EarningsPage } from './affiliateRules';

export const PAGE_SIZES = [25, 50, 100, 200];

export function EarningsTab({
  page,
  currency,
  pageSize,
  offset,
  loading,
  onPageSize,
  onOffset,
}: {
  page: EarningsPage | undefined;
  currency: string;
  pageSize: number;
  offset: number;
  loading: boolean;
  onPageSize: (size: number) => void;
  onOffset: (offset: number) => void;
}) {
  const earnings = page?.earnings ?? [];
  // Without a count from the service, a short page is the last one.
  const count = page?.count ?? offset + earnings.length + (earnings.length === pageSize ? 1 : 0);
  const totalPages = Math.max(1, Math.ceil(count / pageSize));
  return (
    <Card>
      <CardHeader className="flex flex-row flex-wrap items-center justify-between gap-4">
        <CardTitle>Total: {formatCents(page?.totalCents ?? 0, currency)}</CardTitle>
        <label className="flex items-center gap-2 text-sm">
          Page size
          <Select className="w-24" value={pageSize} onChange={(e) => onPageSize(Number(e.target.value))}>
            {PAGE_SIZES.map((size) => (
              <option key={size} value={size}>
                {size}
              </option>
            ))}
          </Select>
        </label>
      </CardHeader>
      <CardContent className="space-y-4 overflow-x-auto">
        <table className="w-full text-sm">
          <TableHead columns={['When', 'Type', 'Amount', 'Status', 'User', 'Link']} />
          <tbody>
            {earnings.map((e, i) => (
              <tr key={e.id ?? i} className="border-b border-border last:border-0">
                <td className="px-4 py-3">{formatDateTime(e.created_at, '-')}</td>
                <td className="px-4 py-3">{e.type ?? '-'}</td>
                <td className="px-4 py-3">{formatCents(e.amount_cents, currency)}</td>
                <td className="px-4 py-3">{e.status ?? '-'}</td>
                <td className="px-4 py-3">{e.user_name || e.user_email || '-'}</td>
                <td className="px-4 py-3 font-mono">{e.link_code || '-'}</td>
              </tr>
            ))}
          </tbody>
        </table>
        {!loading && earnings.length === 0 ? <EmptyState title="No earnings found." /> : null}
        <Pager
          page={Math.floor(offset / pageSize) + 1}
          totalPages={totalPages}
          total={page?.count ?? undefined}
          disabled={loading}
          onPage={(p) => onOffset(Math.max(0, (p - 1) * pageSize))}
        />
      </CardContent>
    </Card>
  );
}
