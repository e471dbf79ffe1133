// The row actions of the quote lists (quote list, client page). Each shows what failed.
import { errorMessage } from '@/core/api/http';
import { toast } from '@/core/lib/toast';
import { quotesApi } from './api';

type Id = string | number;

/** Opens the quote's PDF in a new window; the in-memory copy is released after 10 seconds. */
export async function openQuotePdf(portfolioId: Id, quoteId: Id): Promise<void> {
  try {
    const bytes = await quotesApi.pdf(portfolioId, quoteId, true);
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/pdf' }));
    // Our own bytes: no opener to guard against, and a blob address needs the same browsing group.
    window.open(url, '_blank');
    setTimeout(() => URL.revokeObjectURL(url), 10_000);
  } catch (error) {
    toast({ title: 'Failed to open quote PDF', description: errorMessage(error, 'Please try again.'), variant: 'destructive' });
  }
}

async function act<T, R>(failure: string, perform: () => Promise<T>, success: (value: T) => R): Promise<R | null> {
  try {
    return success(await perform());
  } catch (error) {
    toast({ title: failure, description: errorMessage(error, 'Please try again.'), variant: 'destructive' });
    return null;
  }
}

export const quoteActions = {
  markSent: (portfolioId: Id, quoteId: Id) =>
    act(
      'Failed to mark quote as sent',
      () => quotesApi.send(portfolioId, quoteId),
      () => {
        toast({ title: 'Quote marked as sent' });
        return true;
      },
    ),
  email: (portfolioId: Id, quoteId: Id) =>
    act(
      'Failed to email quote',
      () => quotesApi.email(portfolioId, quoteId),
      () => {
        toast({ title: 'Email sent to client' });
        return true;
      },
    ),
  /** The new (or earlier) invoice's id. */
  convert: (portfolioId: Id, quoteId: Id) =>
    act(
      'Failed to convert quote',
      () => quotesApi.convert(portfolioId, quoteId),
      (invoiceId) => {
        toast({ title: 'Quote converted to invoice' });
        return invoiceId;
      },
    ),
};
