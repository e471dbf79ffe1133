import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { readSidebarOpen, writeSidebarOpen } from './sidebarCookie';

const NARROW_QUERY = '(max-width: 767px)';

interface SidebarState {
  /** Expanded (true) or icons only (false) on wide screens; kept in a cookie. */
  open: boolean;
  setOpen: (open: boolean) => void;
  /** The sliding panel on narrow screens. */
  openMobile: boolean;
  setOpenMobile: (open: boolean) => void;
  isNarrow: boolean;
  toggle: () => void;
}

const SidebarContext = createContext<SidebarState | null>(null);

function useNarrowScreen(): boolean {
  const [narrow, setNarrow] = useState(() => window.matchMedia?.(NARROW_QUERY).matches ?? false);
  useEffect(() => {
    const query = window.matchMedia?.(NARROW_QUERY);
    if (!query) return;
    const onChange = () => setNarrow(query.matches);
    query.addEventListener('change', onChange);
    return () => query.removeEventListener('change', onChange);
  }, []);
  return narrow;
}

export function SidebarProvider({ children }: { children: ReactNode }) {
  const [open, setOpenState] = useState(readSidebarOpen);
  const [openMobile, setOpenMobile] = useState(false);
  const isNarrow = useNarrowScreen();

  const setOpen = useCallback((next: boolean) => {
    setOpenState(next);
    writeSidebarOpen(next);
  }, []);
  const toggle = useCallback(() => {
    if (isNarrow) setOpenMobile((o) => !o);
    else setOpen(!open);
  }, [isNarrow, open, setOpen]);

  // Ctrl+B (Cmd+B on a Mac) toggles the sidebar from anywhere.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key.toLowerCase() === 'b' && (event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey) {
        event.preventDefault();
        toggle();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [toggle]);

  const value = useMemo(
    () => ({ open, setOpen, openMobile, setOpenMobile, isNarrow, toggle }),
    [open, setOpen, openMobile, isNarrow, toggle],
  );
  return <SidebarContext.Provider value={value}>{children}</SidebarContext.Provider>;
}

export function useSidebar(): SidebarState {
  const value = useContext(SidebarContext);
  if (!value) throw new Error('useSidebar must be used inside SidebarProvider');
  return value;
}
