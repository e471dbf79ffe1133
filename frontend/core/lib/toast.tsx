import { Toaster as SonnerToaster, toast as sonnerToast } from 'sonner';

export interface ToastOptions {
  title: string;
  description?: string;
  variant?: 'default' | 'destructive';
  /** Milliseconds on screen; sonner's default when absent. */
  duration?: number;
}

// Every toast reuses one id, so a new one replaces whatever is showing instead of stacking.
const TOAST_ID = 'vessra-toast';

/** Shows a toast; at most one is visible, the newest replaces the previous. */
export function toast({ title, description, variant = 'default', duration }: ToastOptions): void {
  const options = { id: TOAST_ID, description, duration };
  if (variant === 'destructive') sonnerToast.error(title, options);
  else sonnerToast(title, options);
}

export function dismissToast(): void {
  sonnerToast.dismiss(TOAST_ID);
}

/** Mounted once by the application frame. */
export function Toaster({ theme = 'system' }: { theme?: 'light' | 'dark' | 'system' }) {
  return <SonnerToaster theme={theme} position="bottom-right" visibleToasts={1} richColors closeButton />;
}
