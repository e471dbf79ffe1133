// Copying a link and downloading a marketing picture, each reporting the outcome as a toast.
import { toast } from '@/core/lib/toast';
import { downloadName } from './affiliateRules';

export async function copyLink(text: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
    toast({ title: 'Copied', description: 'Link copied to clipboard' });
  } catch {
    // The text itself, so it can still be copied by hand.
    toast({ title: 'Copy failed', description: text, variant: 'destructive' });
  }
}

export function downloadPicture(url: string): void {
  try {
    const anchor = document.createElement('a');
    anchor.href = url;
    anchor.download = downloadName(url);
    anchor.target = '_blank';
    anchor.rel = 'noopener';
    document.body.appendChild(anchor);
    anchor.click();
    anchor.remove();
    toast({
      title: 'Download',
      description: 'If the download did not start automatically, the image opened in a new tab. Use Save As to save it.',
    });
  } catch {
    toast({
      title: 'Download unavailable',
      description: 'We could not start a direct download due to browser cross-origin restrictions. The Open link still works.',
      variant: 'destructive',
    });
  }
}
