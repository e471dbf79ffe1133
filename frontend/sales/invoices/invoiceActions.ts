// The row and page actions shared by the billing list and the details view.
import { errorMessage } from '@/core/api/http';
import { saveFile } from '@/core/lib/files';
import { toast } from '@/core/lib/toast';
import { invoicesApi } from './api';
import type { Invoice } from './invoiceRules';

type Id = string | number;

export function pdfFileName(invoice: Pick<Invoice, 'invoice_number' | 'id'>): string {
  const name = String(invoice.invoice_number || `invoice-${invoice.id}`).replace(/[^\w.-]+/g, '_');
  return `${name}.pdf`;
}

export async function downloadInvoicePdf(portfolioId: Id, invoice: Invoice): Promise<void> {
  try {
    const bytes = await invoicesApi.pdf(portfolioId, invoice.id);
    saveFile(pdfFileName(invoice), bytes, 'application/pdf');
  } catch (error) {
    toast({ title: 'Failed to download PDF', description: errorMessage(error, 'Please try again.'), variant: 'destructive' });
  }
}

/** Each returns whether it succeeded; failures are shown as toasts with the service's message. */
export async function sendReminder(portfolioId: Id, invoice: Invoice): Promise<boolean> {
  try {
    toast({ title: await invoicesApi.remind(portfolioId, invoice.id) });
    return true;
  } catch (error) {
    toast({ title: 'Failed to send reminder', description: errorMessage(error, 'Please try again.'), variant: 'destructive' });
    return false;
  }
}
