import { Route, Routes } from 'react-router';
import { FrameLayout } from './FrameLayout';
import { AuthGuard } from './AuthGuard';
import { ROUTES } from './routes';

export function AppRoutes() {
  return (
    <Routes>
      <Route element={<FrameLayout />}>
        {ROUTES.map(({ path, view: View, access }) => (
          <Route
            key={path}
            path={path}
            element={
              access === 'signed-in' ? (
                <AuthGuard>
                  <View />
                </AuthGuard>
              ) : (
                <View />
              )
            }
          />
        ))}
      </Route>
    </Routes>
  );
}
