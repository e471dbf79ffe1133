import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { useResource } from '@/core/lib/useResource';
import { TableHead } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { publicQuoteApi } from './shareLink';

/** The lines, VAT and totals of a shared quote, with its PDF, for the client who opened the link. */
export default function PublicQuoteSummary({ token, pdfUrl }: { token: string; pdfUrl: string }) {
  const loaded = useResource(() => publicQuoteApi.details(token), [token], {
    errorMessage: 'This link is not valid. Please use the link provided in your quotation.',
  });
  if (loaded.error) return <ErrorBanner message={loaded.error} />;
  if (!loaded.data) return <p className="text-sm text-muted-foreground">Loading the quotation…</p>;
  const { business, quote } = loaded.data;
  const money = (amount: string) => formatMoney(amount, quote.currency, { maximumFractionDigits: 4 });
  return (
    <section aria-label={`Quotation ${quote.quote_number}`} className="space-y-3">
      <h2 className="text-lg font-semibold">{`Quotation ${quote.quote_number}`}</h2>
      <p className="text-sm">
        From <strong>{business}</strong>, issued {formatDate(quote.issue_date)}
        {quote.expiry_date ? `, valid until ${formatDate(quote.expiry_date)}` : ''}.
      </p>
      <div className="overflow-x-auto">
        <table className="w-full text-sm">
          <TableHead columns={['Item', 'Qty', 'Unit price', 'Amount']} cellClassName="p-2 text-left" />
          <tbody>
            {quote.items.map((item, i) => (
              <tr key={i} className="border-t border-border">
                <td className="p-2">{item.description}</td>
                <td className="p-2">{item.quantity}</td>
                <td className="p-2">{money(item.unit_price)}</td>
                <td className="p-2">{formatMoney(item.total, quote.currency)}</td>
              </tr>
            ))}
          </tbody>
          <tfoot>
            <tr className="border-t border-border">
              <th scope="row" colSpan={3} className="p-2 text-left">
                Subtotal
              </th>
              <td className="p-2">{formatMoney(quote.subtotal, quote.currency)}</td>
            </tr>
            <tr>
              <th scope="row" colSpan={3} className="p-2 text-left">
                {`VAT (${Number(quote.tax_rate)}%)`}
              </th>
              <td className="p-2">{formatMoney(quote.tax_amount, quote.currency)}</td>
            </tr>
            {Number(quote.discount_amount) > 0 && (
              <tr>
                <th scope="row" colSpan={3} className="p-2 text-left">
                  Discount
                </th>
                <td className="p-2">-{formatMoney(quote.discount_amount, quote.currency)}</td>
              </tr>
            )}
            <tr>
              <th scope="row" colSpan={3} className="p-2 text-left">
                Total
              </th>
              <td className="p-2 font-semibold">{formatMoney(quote.total_amount, quote.currency)}</td>
            </tr>
          </tfoot>
        </table>
      </div>
      <a className="text-sm text-primary underline" href={pdfUrl}>
        Download the quotation (PDF)
      </a>
    </section>
  );
}
