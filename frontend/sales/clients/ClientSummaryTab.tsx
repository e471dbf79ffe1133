import type { ReactNode } from 'react';
import type { Json } from '@/core/lib/reply';
import type { ClientDetails } from './detailsRules';
import { showDate, showMoney } from './detailsRules';

function Box({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="rounded-md border border-border p-4" aria-label={title}>
      <h3 className="mb-2 font-medium">{title}</h3>
      <dl className="grid grid-cols-2 gap-1 text-sm">{children}</dl>
    </section>
  );
}

function Row({ label, value }: { label: string; value: ReactNode }) {
  return (
    <>
      <dt className="text-muted-foreground">{label}</dt>
      <dd>{value === undefined || value === null || value === '' ? '-' : value}</dd>
    </>
  );
}

export default function ClientSummaryTab({
  details,
  currency,
  credit,
}: {
  details: ClientDetails;
  currency: string;
  credit: number | null;
}) {
  const c = (details.client ?? {}) as Json;
  const s = details.financial_summary;
  const bucket = (b?: { count?: number; amount?: unknown }) => `${b?.count ?? 0} (${showMoney(b?.amount ?? 0, currency)})`;
  return (
    <div className="space-y-4">
      {s ? (
        <>
          <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-4">
            {(
              [
                ['Gross billed', showMoney(s.totals?.gross_billed, currency)],
                ['Applied payments', showMoney(s.totals?.billed_paid, currency)],
                ['Outstanding', showMoney(s.totals?.outstanding, currency)],
                ['Credits balance', credit === null ? '…' : showMoney(credit, currency)],
              ] as const
            ).map(([label, value]) => (
              <div key={label} className="rounded-md border border-border p-3" data-testid={`figure-${label}`}>
                <p className="text-sm text-muted-foreground">{label}</p>
                <p className="text-xl font-semibold">{value}</p>
              </div>
            ))}
          </div>
          <div className="grid gap-3 md:grid-cols-2">
            <Box title="Invoices">
              <Row label="Total" value={String(s.counts?.total_invoices ?? 0)} />
              <Row label="Paid" value={bucket(s.counts?.paid)} />
              <Row label="Pending" value={bucket(s.counts?.pending)} />
              <Row label="Draft" value={bucket(s.counts?.draft)} />
              <Row label="Overdue" value={bucket(s.counts?.overdue)} />
            </Box>
            <Box title="Recent activity">
              <Row label="Last invoice" value={showDate(s.dates?.last_invoice, true)} />
              <Row label="Last payment" value={showDate(s.dates?.last_payment)} />
            </Box>
          </div>
        </>
      ) : null}
      <div className="grid gap-3 md:grid-cols-3">
        <Box title="Profile">
          <Row label="Company" value={(c.company as string) || (c.company_name as string)} />
          <Row label="First Name" value={c.first_name as string} />
          <Row label="Last Name" value={c.last_name as string} />
          <Row label="Active" value={c.is_active === false || c.is_active === 0 ? 'No' : 'Yes'} />
        </Box>
        <Box title="Contact">
          {(
            [
              ['Email', 'email'],
              ['Phone', 'phone'],
              ['Address', 'address'],
              ['City', 'city'],
              ['State', 'state'],
              ['Zip', 'zip_code'],
              ['Country', 'country'],
            ] as const
          ).map(([label, key]) => (
            <Row key={key} label={label} value={c[key] as string} />
          ))}
        </Box>
        <Box title="Billing">
          <Row label="Payment Terms" value={c.payment_terms as string} />
          <Row label="VAT Number" value={c.tax_number as string} />
          <Row label="VAT Vendor" value={c.vat_vendor ? 'Yes' : 'No'} />
          <Row label="Created" value={c.created_at ? showDate(c.created_at, true) : '-'} />
          <Row label="Updated" value={c.updated_at ? showDate(c.updated_at, true) : '-'} />
        </Box>
      </div>
      <section className="rounded-md border border-border p-4" aria-label="Notes">
        <h3 className="mb-2 font-medium">Notes</h3>
        <p className="whitespace-pre-wrap text-sm">{(c.notes as string) || '—'}</p>
      </section>
    </div>
  );
}
