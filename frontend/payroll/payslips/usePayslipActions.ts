// "PDF" and "Send" on a payslip row: one busy row per action, failures shown to the user.
import { useState } from 'react';
import { errorMessage } from '@/core/api';
import { saveFile } from '@/core/lib/files';
import { toast } from '@/core/lib/toast';
import { payslipsApi } from './api';
import { pdfFileName, wasSent, type Payslip } from './payslipRules';

export function usePayslipActions(portfolioId: string | number | undefined, fallbackKey: string) {
  const [downloading, setDownloading] = useState<string | null>(null);
  const [sending, setSending] = useState<string | null>(null);
  const [downloadError, setDownloadError] = useState<string | null>(null);

  const download = async (row: Payslip) => {
    if (portfolioId === undefined) return;
    setDownloading(String(row.id));
    setDownloadError(null);
    try {
      const blob = await payslipsApi.pdf(portfolioId, String(row.id));
      saveFile(pdfFileName(row, fallbackKey), blob, 'application/pdf');
    } catch (error) {
      setDownloadError(errorMessage(error, 'Failed to download PDF'));
    } finally {
      setDownloading(null);
    }
  };

  const send = async (row: Payslip) => {
    if (portfolioId === undefined) return;
    setSending(String(row.id));
    try {
      // The button of a payslip already sent reads "Resend": pressing it is the sender's say-so.
      const reply = await payslipsApi.send(portfolioId, String(row.id), Boolean(row.sent_at));
      if (wasSent(reply))
        toast({ title: 'Payslip sent', description: `Payslip #${String(row.id)} has been emailed successfully.` });
      else toast({ title: 'Failed to send payslip', description: 'Please try again later.', variant: 'destructive' });
    } catch (error) {
      toast({ title: 'Failed to send payslip', description: errorMessage(error, 'Unknown error'), variant: 'destructive' });
    } finally {
      setSending(null);
    }
  };

  return { download, send, downloading, sending, downloadError };
}
