import { lazy, Suspense } from 'react';
import { Outlet, useLocation } from 'react-router';
import { useAuth } from '@/core/auth/AuthState';
import { Toaster } from '@/core/lib/toast';
import { Spinner } from '@/core/ui/Spinner';
import { isBareLayout } from './layoutRules';
import { PermissionRefusalReporter } from './PermissionRefusalReporter';
import { useTheme } from './ThemeState';
import { ViewLoadBoundary } from './ViewLoadBoundary';

// The sidebar, top bar and their menus load with the first signed-in view, not before the
// sign-in page: the first screen's script stays small.
const AppLayout = lazy(() => import('./AppLayout'));

function ViewLoading() {
  return (
    <div className="flex justify-center py-16" role="status" aria-label="Loading">
      <Spinner className="h-6 w-6 text-muted-foreground" />
    </div>
  );
}

/** The route element around every view: the bare pages alone, everything else inside the layout. */
export function FrameLayout() {
  const { pathname } = useLocation();
  const { isAuthenticated } = useAuth();
  const { theme } = useTheme();
  const view = (
    <ViewLoadBoundary resetKey={pathname}>
      <Suspense fallback={<ViewLoading />}>
        <Outlet />
      </Suspense>
    </ViewLoadBoundary>
  );
  return (
    <>
      <PermissionRefusalReporter />
      <Toaster theme={theme} />
      {isBareLayout(pathname, isAuthenticated) ? (
        view
      ) : (
        <ViewLoadBoundary resetKey="layout">
          <Suspense fallback={<ViewLoading />}>
            <AppLayout>{view}</AppLayout>
          </Suspense>
        </ViewLoadBoundary>
      )}
    </>
  );
}
