// Who changed which financial record when: invoices, payments, credit, payroll runs, posting
// settings and ledger transactions, with the record before and after; paged on the service.
import { useState } from 'react';
import { formatDateTime } from '@/core/lib/dates';
import { useEntity } from '@/core/lib/useEntity';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { DateRangeFields, Input, Label } from '@/core/ui';
import { DataTable } from '@/core/ui/DataTable';
import { Select } from '@/core/ui/Select';
import { auditApi, type AuditEvent, type AuditQuery } from './api';

const RECORD_TYPES: [string, string][] = [
  ['', 'Every record'],
  ['invoice', 'Invoices'],
  ['payment', 'Payments'],
  ['credit', 'Client credit'],
  ['payroll_run', 'Payroll runs'],
  ['posting_settings', 'Posting settings'],
  ['ledger_transaction', 'Ledger transactions'],
];

function Change({ event }: { event: AuditEvent }) {
  const text = (value: unknown) => (value === null || value === undefined ? '—' : JSON.stringify(value, null, 1));
  return (
    <details>
      <summary className="cursor-pointer">Before and after</summary>
      <div className="grid max-w-2xl grid-cols-2 gap-2 text-xs">
        <pre className="overflow-auto whitespace-pre-wrap" aria-label="Before">
          {text(event.before)}
        </pre>
        <pre className="overflow-auto whitespace-pre-wrap" aria-label="After">
          {text(event.after)}
        </pre>
      </div>
    </details>
  );
}

export default function AuditTrailView() {
  const { portfolioId } = usePortfolioScope();
  const [query, setQuery] = useState<AuditQuery>({ page: 1 });
  const [users, setUsers] = useState<Map<number, string>>(new Map());
  const loaded = useEntity(
    portfolioId === undefined ? null : ['audit-events', portfolioId, JSON.stringify(query)],
    portfolioId === undefined
      ? null
      : async () => {
          const page = await auditApi.list(portfolioId, query);
          setUsers((known) => {
            const next = new Map(known);
            for (const e of page.events) if (e.user_id !== null) next.set(e.user_id, e.user_name || `User ${e.user_id}`);
            return next.size === known.size ? known : next;
          });
          return page;
        },
  );
  const change = (patch: Partial<AuditQuery>) => setQuery((q) => ({ ...q, ...patch, page: 1 }));

  return (
    <main className="space-y-6 p-6">
      <div>
        <h1 className="text-2xl font-semibold">Audit trail</h1>
        <p className="text-sm text-muted-foreground">Every change to a financial record, who made it and when.</p>
      </div>
      <div className="flex flex-wrap items-end gap-3">
        <div className="space-y-1">
          <Label htmlFor="audit-record-type">Record</Label>
          <Select
            id="audit-record-type"
            value={query.record_type ?? ''}
            onChange={(e) => change({ record_type: e.target.value })}
          >
            {RECORD_TYPES.map(([key, label]) => (
              <option key={key} value={key}>
                {label}
              </option>
            ))}
          </Select>
        </div>
        <div className="space-y-1">
          <Label htmlFor="audit-record-id">Record number (id)</Label>
          <Input
            id="audit-record-id"
            value={query.record_id ?? ''}
            inputMode="numeric"
            onChange={(e) => change({ record_id: e.target.value.trim() })}
          />
        </div>
        <div className="space-y-1">
          <Label htmlFor="audit-user">User</Label>
          <Select id="audit-user" value={query.user_id ?? ''} onChange={(e) => change({ user_id: e.target.value })}>
            <option value="">Every user</option>
            {[...users].map(([id, name]) => (
              <option key={id} value={id}>
                {name}
              </option>
            ))}
          </Select>
        </div>
        <DateRangeFields idPrefix="audit" from={query.from} to={query.to} onChange={change} />
      </div>
      <DataTable
        label="Audit trail"
        rows={loaded.data?.events ?? []}
        rowKey={(e) => e.id}
        loading={loaded.loading}
        error={loaded.error}
        empty="No changes recorded"
        columns={[
          { header: 'When', cell: (e: AuditEvent) => formatDateTime(e.created_at) },
          { header: 'User', cell: (e: AuditEvent) => e.user_name || (e.user_id === null ? 'The service' : `User ${e.user_id}`) },
          { header: 'Record', cell: (e: AuditEvent) => `${e.record_type.replace(/_/g, ' ')} ${e.record_id}` },
          { header: 'Action', cell: (e: AuditEvent) => e.action.replace(/_/g, ' ') },
          { header: 'Change', cell: (e: AuditEvent) => <Change event={e} /> },
        ]}
        paging={{
          page: loaded.data?.pagination.current_page ?? 1,
          totalPages: loaded.data?.pagination.total_pages ?? 1,
          total: loaded.data?.total,
          onPage: (page) => setQuery((q) => ({ ...q, page })),
        }}
      />
    </main>
  );
}
