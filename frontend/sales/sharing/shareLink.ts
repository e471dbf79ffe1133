// "Copy link": asks the service for the public address of a quote's page or an invoice's payment
// page (which renews the link) and puts it on the clipboard to paste into a chat.
import { http, seg, withQuery } from '@/core/api';
import { errorMessage } from '@/core/api/http';
import { replyData, type ReplyData } from '@/core/api/contract';
import { toast } from '@/core/lib/toast';

type Id = string | number;

export const shareLinkApi = {
  quote: async (portfolioId: Id, quoteId: Id): Promise<string> =>
    (
      await replyData(
        'shareQuoteLink',
        http.sendJson('POST', `/portfolios/${seg(portfolioId)}/quotes/${seg(quoteId)}/share-link`, {}),
        'Failed to make the link',
      )
    ).url,
  invoice: async (portfolioId: Id, invoiceId: Id): Promise<string> =>
    (
      await replyData(
        'shareInvoiceLink',
        http.sendJson('POST', `/portfolios/${seg(portfolioId)}/invoices/${seg(invoiceId)}/share-link`, {}),
        'Failed to make the link',
      )
    ).url,
};

/** Copies the link `load` gives; where the clipboard is refused the link is shown to copy by hand. */
export async function copyShareLink(load: () => Promise<string>): Promise<string | null> {
  let url: string;
  try {
    url = await load();
  } catch (caught) {
    toast({ title: 'Failed to make the link', description: errorMessage(caught, 'Please try again.'), variant: 'destructive' });
    return null;
  }
  try {
    await navigator.clipboard.writeText(url);
    toast({ title: 'Link copied', description: url });
  } catch {
    toast({ title: 'Copy this link', description: url });
  }
  return url;
}

export type PublicQuote = ReplyData<'publicQuote'>;

/** A shared quote as its client reads it, signed out. */
export const publicQuoteApi = {
  details: (token: string): Promise<PublicQuote> =>
    replyData(
      'publicQuote',
      http.request(withQuery('/public/quotes/details', { token }), { headers: { Authorization: '' }, noRenewal: true }),
      'This link is not valid. Please use the link provided in your quotation.',
    ),
};
