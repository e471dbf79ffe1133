// Who signed in, who failed to, and who changed sign-ins, members, roles and the business's
// settings: for owners and admins, filtered by kind, member and date, paged on the service.
import { useState } from 'react';
import { pickArray } from '@/core/lib/reply';
import { formatDateTime } from '@/core/lib/dates';
import { useResource } from '@/core/lib/useResource';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { DateRangeFields, Label } from '@/core/ui';
import { DataTable } from '@/core/ui/DataTable';
import { Select } from '@/core/ui/Select';
import { membersApi } from '../members/api';
import { accountLogApi, type AccountEvent, type AccountLogQuery } from './api';
import { EVENT_KINDS, eventSummary, kindLabel } from './auditKinds';

interface MemberOption {
  id: number;
  name: string;
}

export default function AuditLogView() {
  const { portfolioId } = usePortfolioScope();
  const [query, setQuery] = useState<AccountLogQuery>({ page: 1 });
  const log = useResource(
    portfolioId === undefined ? null : (signal) => accountLogApi.list(portfolioId, query, signal),
    [portfolioId, JSON.stringify(query)],
    { errorMessage: 'Failed to load the audit log' },
  );
  const members = useResource(
    portfolioId === undefined
      ? null
      : async (): Promise<MemberOption[]> =>
          pickArray<Record<string, unknown>>(await membersApi.getPortfolioUsers(portfolioId), 'data.users').map((u) => ({
            id: Number(u.id),
            name: `${String(u.first_name ?? '')} ${String(u.last_name ?? '')}`.trim() || String(u.email ?? ''),
          })),
    [portfolioId],
  );
  const change = (patch: Partial<AccountLogQuery>) => setQuery((q) => ({ ...q, ...patch, page: 1 }));

  return (
    <div className="space-y-6">
      <div>
        <h1 className="text-2xl font-semibold">Audit log</h1>
        <p className="text-sm text-muted-foreground">
          Sign-ins, changes to sign-in, members, roles and business settings: who did what and when.
        </p>
      </div>
      <div className="flex flex-wrap items-end gap-3">
        <div className="space-y-1">
          <Label htmlFor="audit-log-kind">Kind</Label>
          <Select id="audit-log-kind" value={query.kind ?? ''} onChange={(e) => change({ kind: e.target.value })}>
            <option value="">Every kind</option>
            {EVENT_KINDS.map(([key, label]) => (
              <option key={key} value={key}>
                {label}
              </option>
            ))}
          </Select>
        </div>
        <div className="space-y-1">
          <Label htmlFor="audit-log-member">Member</Label>
          <Select id="audit-log-member" value={query.member_id ?? ''} onChange={(e) => change({ member_id: e.target.value })}>
            <option value="">Every member</option>
            {(members.data ?? []).map((m) => (
              <option key={m.id} value={m.id}>
                {m.name}
              </option>
            ))}
          </Select>
        </div>
        <DateRangeFields idPrefix="audit-log" from={query.from} to={query.to} onChange={change} />
      </div>
      <DataTable
        label="Audit log"
        rows={log.data?.events ?? []}
        rowKey={(e) => e.id}
        loading={log.loading}
        error={log.error}
        empty="No account events recorded"
        columns={[
          { header: 'When', cell: (e: AccountEvent) => formatDateTime(e.created_at) },
          { header: 'Kind', cell: (e: AccountEvent) => kindLabel(e.kind) },
          { header: 'Who', cell: (e: AccountEvent) => e.user_name || e.user_email || 'The service' },
          { header: 'Details', cell: (e: AccountEvent) => eventSummary(e) },
        ]}
        paging={{
          page: log.data?.currentPage ?? 1,
          totalPages: log.data?.totalPages ?? 1,
          total: log.data?.total,
          onPage: (page) => setQuery((q) => ({ ...q, page })),
        }}
      />
    </div>
  );
}
