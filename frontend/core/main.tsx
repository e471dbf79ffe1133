import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { BrowserRouter } from 'react-router';
import { AuthProvider } from '@/core/auth/AuthState';
import { AppRoutes } from '@/core/frame/AppRoutes';
import { ServiceStatusBanner } from '@/core/frame/ServiceStatusBanner';
import { ThemeProvider } from '@/core/frame/ThemeState';
import { applyAppearance, readStoredDensity, readStoredTheme } from '@/core/frame/theme';
// The typeface ships with the app (Latin subsets only), so starting never reaches a font host.
import '@fontsource-variable/stack-sans-headline/wght.css';
import '../assets/index.css';
import '@/core/frame/frame.css';

// Before the first paint, so a dark or compact page never flashes light or roomy.
applyAppearance(readStoredTheme(), readStoredDensity());

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <BrowserRouter>
      <AuthProvider>
        <ThemeProvider>
          <ServiceStatusBanner />
          <AppRoutes />
        </ThemeProvider>
      </AuthProvider>
    </BrowserRouter>
  </StrictMode>,
);
