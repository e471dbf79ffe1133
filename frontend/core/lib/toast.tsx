import { lazy, Suspense, useEffect } from 'react';

export interface ToastOptions {
  title: string;
  description?: string;
  variant?: 'default' | 'destructive';
  /** Milliseconds on screen; sonner's default when absent. */
  duration?: number;
}

type Sonner = typeof import('sonner');

// Every toast reuses one id, so a new one replaces whatever is showing instead of stacking.
const TOAST_ID = 'vessra-toast';

// The toast library loads beside the first screen, not inside its script. A toast asked for
// before the toaster has mounted waits for it: sonner shows only what is raised while one listens.
let library: Sonner | undefined;
let loading: Promise<Sonner> | undefined;
let markMounted: () => void = () => {};
const mounted = new Promise<void>((resolve) => {
  markMounted = resolve;
});
const loadLibrary = () =>
  (loading ??= import('sonner').then((module) => {
    library = module;
    return module;
  }));
let listening = false;

function whenShown(action: (sonner: Sonner) => void): void {
  if (library && listening) action(library);
  else void Promise.all([loadLibrary(), mounted]).then(([sonner]) => action(sonner));
}

/** Shows a toast; at most one is visible, the newest replaces the previous. */
export function toast({ title, description, variant = 'default', duration }: ToastOptions): void {
  const options = { id: TOAST_ID, description, duration };
  whenShown(({ toast: sonnerToast }) => {
    if (variant === 'destructive') sonnerToast.error(title, options);
    else sonnerToast(title, options);
  });
}

export function dismissToast(): void {
  whenShown(({ toast: sonnerToast }) => sonnerToast.dismiss(TOAST_ID));
}

type Theme = 'light' | 'dark' | 'system';

const LoadedToaster = lazy(() =>
  loadLibrary().then(({ Toaster: SonnerToaster }) => ({
    default: function LoadedToaster({ theme }: { theme: Theme }) {
      useEffect(() => {
        listening = true;
        markMounted();
      }, []);
      // Top right: the lower right corner holds floating controls (the time tracker) a toast must not cover.
      return <SonnerToaster theme={theme} position="top-right" visibleToasts={1} richColors closeButton />;
    },
  })),
);

/** Mounted once by the application frame. */
export function Toaster({ theme = 'system' }: { theme?: Theme }) {
  return (
    <Suspense fallback={null}>
      <LoadedToaster theme={theme} />
    </Suspense>
  );
}
