import { useRef, type MouseEvent, type ReactNode } from 'react';
import { useAuth } from '@/core/auth/AuthState';
import { PermissionProvider } from '@/core/permissions/PermissionState';
import { EmailVerificationBanner } from './EmailVerificationBanner';
import { Footer } from './Footer';
import { KeyboardShortcuts } from './KeyboardShortcuts';
import { SidebarNav } from './SidebarNav';
import { SidebarProvider } from './SidebarState';
import { TopBar } from './TopBar';

/** Sidebar (signed in only), top bar, content and footer around the current view. */
export function AppLayout({ children }: { children: ReactNode }) {
  const { isAuthenticated, isLoading } = useAuth();
  const main = useRef<HTMLElement>(null);
  // Focus moves to the content itself (the router would treat "#main" as a navigation).
  const skip = (event: MouseEvent<HTMLAnchorElement>) => {
    event.preventDefault();
    main.current?.focus();
  };
  return (
    <SidebarProvider>
      <a href="#main-content" className="skip-link" onClick={skip}>
        Skip to main content
      </a>
      <div className="flex min-h-screen w-full">
        {isAuthenticated ? <SidebarNav /> : null}
        {isAuthenticated ? <KeyboardShortcuts /> : null}
        <div className="flex min-w-0 flex-1 flex-col">
          {isLoading ? (
            <div
              className="fixed inset-x-0 top-0 z-50 h-0.5 animate-pulse bg-primary"
              role="progressbar"
              aria-label="Loading session"
            />
          ) : null}
          <TopBar />
          {isAuthenticated ? <EmailVerificationBanner /> : null}
          <main ref={main} id="main-content" tabIndex={-1} className="min-w-0 flex-1 p-4 focus:outline-none md:p-6">
            <PermissionProvider>{children}</PermissionProvider>
          </main>
          <Footer />
        </div>
      </div>
    </SidebarProvider>
  );
}

export default AppLayout;
