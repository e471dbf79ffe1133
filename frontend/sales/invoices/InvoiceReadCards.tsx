import { formatDate } from '@/core/lib/dates';
import { formatMoney, toAmount } from '@/core/lib/money';
import { Card, CardContent, CardHeader, CardTitle, TableHead } from '@/core/ui';
import type { Invoice } from './invoiceRules';

function Row({ label, value }: { label: string; value: React.ReactNode }) {
  return (
    <div className="flex justify-between gap-4">
      <dt className="text-muted-foreground">{label}</dt>
      <dd className="text-right">{value}</dd>
    </div>
  );
}

/** The stored invoice as it reads: information, lines, client and totals. */
export default function InvoiceReadCards({ invoice, currency }: { invoice: Invoice; currency: string }) {
  const money = (value: unknown) => formatMoney(value, currency);
  return (
    <>
      <Card>
        <CardHeader>
          <CardTitle>Invoice Information</CardTitle>
        </CardHeader>
        <CardContent>
          <dl className="space-y-1 text-sm">
            <Row label="Invoice Number" value={invoice.invoice_number} />
            <Row label="Status" value={invoice.status} />
            <Row label="Issue Date" value={formatDate(invoice.issue_date)} />
            <Row label="Due Date" value={formatDate(invoice.due_date)} />
            <Row label="Terms" value={invoice.terms || '—'} />
            <Row label="Notes" value={invoice.notes || '—'} />
          </dl>
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Invoice Items</CardTitle>
        </CardHeader>
        <CardContent>
          <table className="w-full text-sm">
            <TableHead columns={['Description', 'Quantity', 'Unit Price', 'Total']} cellClassName="px-2 py-1" />
            <tbody>
              {(invoice.items ?? []).map((item, index) => (
                <tr key={item.id ?? index} className="border-b border-border">
                  <td className="px-2 py-1">{item.description}</td>
                  <td className="px-2 py-1">{item.quantity}</td>
                  <td className="px-2 py-1">{formatMoney(item.unit_price, currency, { maximumFractionDigits: 4 })}</td>
                  <td className="px-2 py-1">{money(item.total_price)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Client Information</CardTitle>
        </CardHeader>
        <CardContent>
          <dl className="space-y-1 text-sm">
            <Row label="Client Name" value={invoice.client_name || '—'} />
            {invoice.client_company ? <Row label="Company" value={invoice.client_company} /> : null}
            <Row label="Email" value={invoice.client_email || '—'} />
            {invoice.client_phone ? <Row label="Phone" value={invoice.client_phone} /> : null}
            {invoice.client_address ? <Row label="Address" value={invoice.client_address} /> : null}
          </dl>
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Invoice Totals</CardTitle>
        </CardHeader>
        <CardContent>
          <dl className="space-y-1 text-sm" data-testid="stored-totals">
            <Row label="Subtotal:" value={money(invoice.subtotal)} />
            {toAmount(invoice.discount_amount) > 0 ? (
              <Row label="Discount:" value={`-${money(invoice.discount_amount)}`} />
            ) : null}
            <Row label={`Tax (${toAmount(invoice.tax_rate)}%):`} value={money(invoice.tax_amount)} />
            <Row label="Total:" value={<span className="font-semibold">{money(invoice.total_amount)}</span>} />
          </dl>
        </CardContent>
      </Card>
      {invoice.paid_at ? (
        <Card>
          <CardHeader>
            <CardTitle>Payment Received</CardTitle>
          </CardHeader>
          <CardContent>
            <p className="text-sm" data-testid="paid-on">
              Paid on {formatDate(invoice.paid_at)}
            </p>
          </CardContent>
        </Card>
      ) : null}
    </>
  );
}
