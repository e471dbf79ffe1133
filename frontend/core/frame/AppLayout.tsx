import { Suspense, type ReactNode } from 'react';
import { Outlet, useLocation } from 'react-router';
import { useAuth } from '@/core/auth/AuthState';
import { Toaster } from '@/core/lib/toast';
import { Spinner } from '@/core/ui';
import { Footer } from './Footer';
import { isBareLayout } from './layoutRules';
import { PermissionRefusalReporter } from './PermissionRefusalReporter';
import { SidebarNav } from './SidebarNav';
import { SidebarProvider } from './SidebarState';
import { useTheme } from './ThemeState';
import { TopBar } from './TopBar';

function ViewLoading() {
  return (
    <div className="flex justify-center py-16" role="status" aria-label="Loading">
      <Spinner className="h-6 w-6 text-muted-foreground" />
    </div>
  );
}

/** Sidebar (signed in only), top bar, content and footer around the current view. */
export function AppLayout({ children }: { children: ReactNode }) {
  const { isAuthenticated, isLoading } = useAuth();
  return (
    <SidebarProvider>
      <div className="flex min-h-screen w-full">
        {isAuthenticated ? <SidebarNav /> : null}
        <div className="flex min-w-0 flex-1 flex-col">
          {isLoading ? (
            <div
              className="fixed inset-x-0 top-0 z-50 h-0.5 animate-pulse bg-primary"
              role="progressbar"
              aria-label="Loading session"
            />
          ) : null}
          <TopBar />
          <main className="flex-1 p-4 md:p-6">{children}</main>
          <Footer />
        </div>
      </div>
    </SidebarProvider>
  );
}

/** The route element around every view: the bare pages alone, everything else inside the layout. */
export function FrameLayout() {
  const { pathname } = useLocation();
  const { isAuthenticated } = useAuth();
  const { theme } = useTheme();
  const view = (
    <Suspense fallback={<ViewLoading />}>
      <Outlet />
    </Suspense>
  );
  return (
    <>
      <PermissionRefusalReporter />
      <Toaster theme={theme} />
      {isBareLayout(pathname, isAuthenticated) ? view : <AppLayout>{view}</AppLayout>}
    </>
  );
}
