// The row and page actions shared by the billing list and the details view.
import { errorMessage } from '@/core/api/http';
import { todayLocal } from '@/core/lib/dates';
import { saveFile } from '@/core/lib/files';
import { toAmount } from '@/core/lib/money';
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

/** Records a payment of the whole balance due (EFT, today). */
export async function markAsPaid(portfolioId: Id, invoice: Invoice): Promise<boolean> {
  const balance = toAmount(invoice.balance_due);
  if (balance <= 0) {
    toast({ title: 'Nothing to pay', description: 'This invoice has no balance due.' });
    return false;
  }
  try {
    await invoicesApi.recordPayment(portfolioId, invoice.id, {
      amount: balance,
      payment_date: todayLocal(),
      payment_method: 'eft',
    });
    toast({ title: 'Invoice marked as paid', description: 'Payment recorded' });
    return true;
  } catch (error) {
    toast({ title: 'Failed to mark as paid', description: errorMessage(error, 'Please try again.'), variant: 'destructive' });
    return false;
  }
}
