import { useCallback, useEffect, useRef } from 'react';

export const CLOSE_DELAY_MS = 800;

/**
 * Closes a dialog a moment after a success message shows. The pending close belongs to that one
 * opening: closing or reopening the dialog (or unmounting it) cancels it, so it can never close
 * a dialog the user has opened again.
 */
export function useDelayedClose(open: boolean, onClose: () => void): () => void {
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const close = useRef(onClose);
  close.current = onClose;
  useEffect(() => () => clearTimeout(timer.current), [open]);
  return useCallback(() => {
    clearTimeout(timer.current);
    timer.current = setTimeout(() => close.current(), CLOSE_DELAY_MS);
  }, []);
}
