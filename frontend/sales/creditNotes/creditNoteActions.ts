// Downloading a credit note's PDF, shared by the list and the details view.
import { errorMessage } from '@/core/api/http';
import { saveFile } from '@/core/lib/files';
import { toast } from '@/core/lib/toast';
import { creditNotesApi, type CreditNote } from './api';

export async function downloadCreditNotePdf(portfolioId: string | number, note: Pick<CreditNote, 'id' | 'credit_number'>) {
  try {
    const bytes = await creditNotesApi.pdf(portfolioId, note.id);
    saveFile(`${note.credit_number.replace(/[^\w-]+/g, '_') || `credit-note-${note.id}`}.pdf`, bytes, 'application/pdf');
  } catch (error) {
    toast({ title: 'Failed to download PDF', description: errorMessage(error, 'Please try again.'), variant: 'destructive' });
  }
}
