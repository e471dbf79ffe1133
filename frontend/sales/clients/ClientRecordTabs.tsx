// The tabs that filter what the details reply already holds: invoices and services.
import { useState } from 'react';
import { useNavigate } from 'react-router';
import type { Json } from '@/core/lib/reply';
import { Input } from '@/core/ui';
import { cell, DetailsTable, StatusBadge } from './DetailsTable';
import { searchRows, showDate, showMoney } from './detailsRules';

export function SearchBox({
  value,
  onChange,
  placeholder,
}: {
  value: string;
  onChange: (text: string) => void;
  placeholder: string;
}) {
  return (
    <Input
      className="max-w-sm"
      placeholder={placeholder}
      aria-label={placeholder.replace('…', '')}
      value={value}
      onChange={(e) => onChange(e.target.value)}
    />
  );
}

const INVOICE_FIELDS = ['number', 'invoice_number', 'status', 'currency', 'issue_date', 'due_date', 'total_amount', 'amount'];

export function ClientInvoicesTab({ invoices }: { invoices: Json[] }) {
  const navigate = useNavigate();
  const [search, setSearch] = useState('');
  const rows = searchRows(invoices, search, INVOICE_FIELDS).map((inv) => (
    <tr
      key={String(inv.id)}
      className="cursor-pointer border-b border-border hover:bg-muted"
      tabIndex={0}
      onClick={() => navigate(`/invoice/${inv.id}`)}
      onKeyDown={(e) => (e.key === 'Enter' ? navigate(`/invoice/${inv.id}`) : undefined)}
    >
      <td className={cell}>{String(inv.number ?? inv.invoice_number ?? '—')}</td>
      <td className={cell}>{showDate(inv.issue_date ?? inv.date)}</td>
      <td className={cell}>{showDate(inv.due_date)}</td>
      <td className={cell}>{showMoney(inv.total_amount ?? inv.amount, inv.currency as string | undefined)}</td>
      <td className={cell}>
        <StatusBadge status={inv.status} />
      </td>
    </tr>
  ));
  return (
    <div className="space-y-3">
      <SearchBox value={search} onChange={setSearch} placeholder="Search invoices…" />
      <DetailsTable columns={['Number', 'Issue date', 'Due date', 'Amount', 'Status']} rows={rows} emptyText="No invoices" />
    </div>
  );
}

const SERVICE_FIELDS = ['name', 'description', 'currency', 'unit_price', 'price'];

export function ClientServicesTab({ services }: { services: Json[] }) {
  const [search, setSearch] = useState('');
  const rows = searchRows(services, search, SERVICE_FIELDS).map((s) => (
    <tr key={String(s.id)} className="border-b border-border">
      <td className={cell}>{String(s.name ?? '')}</td>
      <td className={cell}>{(s.description as string) || '—'}</td>
      <td className={cell}>{showMoney(s.unit_price ?? s.price ?? s.unitPrice, s.currency as string | undefined)}</td>
      <td className={cell}>{(s.currency as string) || '—'}</td>
    </tr>
  ));
  return (
    <div className="space-y-3">
      <SearchBox value={search} onChange={setSearch} placeholder="Search services…" />
      <DetailsTable columns={['Name', 'Description', 'Unit price', 'Currency']} rows={rows} emptyText="No services" />
    </div>
  );
}
