import { formatDate } from '@/core/lib/dates';
import { formatMoney, toAmount } from '@/core/lib/money';
import { Card, CardContent, CardHeader, CardTitle, TableHead } from '@/core/ui';
import type { Client } from '@/sales/clients/clientRules';
import BillToBlock from './BillToBlock';
import { lineTotal, type DocumentTotals } from './invoiceRules';
import type { EditorLine } from './invoiceForms';

/** The live preview beside the editor: dates, bill-to, described lines and the totals. */
export default function InvoicePreview({
  title = 'Invoice Preview',
  secondDateLabel = 'Due Date',
  emptyText = 'No items added',
  number,
  issueDate,
  dueDate,
  client,
  lines,
  totals,
  taxPercent,
  discount,
  currency,
}: {
  number: string;
  issueDate: string;
  dueDate: string;
  client: Client | undefined;
  lines: EditorLine[];
  totals: DocumentTotals;
  taxPercent: number | string;
  discount: number | string;
  currency: string;
  /** Other documents (quotes) reuse the preview under their own words. */
  title?: string;
  secondDateLabel?: string;
  emptyText?: string;
}) {
  const shown = lines.filter((line) => line.description.trim() !== '');
  const money = (value: unknown) => formatMoney(value, currency);
  return (
    <Card aria-label={title}>
      <CardHeader>
        <CardTitle>{title}</CardTitle>
        <p className="text-sm font-medium">{number || 'Draft'}</p>
      </CardHeader>
      <CardContent className="space-y-4 text-sm">
        <dl className="grid grid-cols-2 gap-2">
          <div>
            <dt className="text-muted-foreground">Issue Date</dt>
            <dd>{formatDate(issueDate, '-')}</dd>
          </div>
          <div>
            <dt className="text-muted-foreground">{secondDateLabel}</dt>
            <dd>{formatDate(dueDate, '-')}</dd>
          </div>
        </dl>
        <div>
          <p className="mb-1 text-muted-foreground">Bill To</p>
          <BillToBlock client={client} />
        </div>
        <table className="w-full">
          <TableHead columns={['Item', 'Qty', 'Price', 'Total']} cellClassName="py-1 pr-2" />
          <tbody>
            {shown.length === 0 ? (
              <tr>
                <td colSpan={4} className="py-2 text-muted-foreground">
                  {emptyText}
                </td>
              </tr>
            ) : (
              shown.map((line) => (
                <tr key={line.key} className="border-b border-border">
                  <td className="py-1 pr-2">{line.description}</td>
                  <td className="py-1 pr-2">{line.quantity}</td>
                  <td className="py-1 pr-2">{formatMoney(line.unit_price, currency, { maximumFractionDigits: 4 })}</td>
                  <td className="py-1 pr-2">{money(lineTotal(line))}</td>
                </tr>
              ))
            )}
          </tbody>
        </table>
        <dl className="space-y-1" data-testid="preview-totals">
          <div className="flex justify-between">
            <dt>Subtotal</dt>
            <dd data-testid="preview-subtotal">{money(totals.subtotal)}</dd>
          </div>
          {toAmount(discount) > 0 ? (
            <div className="flex justify-between">
              <dt>Discount</dt>
              <dd data-testid="preview-discount">-{money(discount)}</dd>
            </div>
          ) : null}
          {toAmount(taxPercent) > 0 ? (
            <div className="flex justify-between">
              <dt>Tax ({taxPercent}%)</dt>
              <dd data-testid="preview-tax">{money(totals.tax)}</dd>
            </div>
          ) : null}
          <div className="flex justify-between border-t border-border pt-1 font-semibold">
            <dt>Total</dt>
            <dd data-testid="preview-total">{money(totals.total)}</dd>
          </div>
        </dl>
      </CardContent>
    </Card>
  );
}
