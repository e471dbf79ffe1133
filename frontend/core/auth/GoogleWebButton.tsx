import { useEffect, useRef, useState } from 'react';

interface GoogleIdentity {
  accounts: {
    id: {
      initialize: (config: Record<string, unknown>) => void;
      renderButton: (element: HTMLElement, options: Record<string, unknown>) => void;
    };
  };
}

declare global {
  interface Window {
    google?: GoogleIdentity;
  }
}

const SCRIPT_URL = 'https://accounts.google.com/gsi/client';
let scriptLoading: Promise<void> | null = null;

/** Loads Google's identity-services script once per page. */
function loadIdentityScript(): Promise<void> {
  if (window.google?.accounts?.id) return Promise.resolve();
  scriptLoading ??= new Promise<void>((resolve, reject) => {
    const script = document.createElement('script');
    script.src = SCRIPT_URL;
    script.async = true;
    script.defer = true;
    script.onload = () => resolve();
    script.onerror = () => {
      scriptLoading = null; // let a later visit try again
      reject(new Error('Google identity script failed to load'));
    };
    document.head.appendChild(script);
  });
  return scriptLoading;
}

/** Google's own sign-in button, stretched to its container and redrawn when that resizes. */
export function GoogleWebButton({ clientId, onCredential }: { clientId: string; onCredential: (credential?: string) => void }) {
  const container = useRef<HTMLDivElement>(null);
  const [ready, setReady] = useState(false);
  // The callback registered with Google must always reach the latest handler.
  const handler = useRef(onCredential);
  handler.current = onCredential;

  useEffect(() => {
    let cancelled = false;
    let observer: ResizeObserver | undefined;
    let renderedWidth = -1;
    const render = () => {
      const element = container.current;
      if (!element || !window.google) return;
      const width = Math.floor(element.clientWidth);
      if (width === renderedWidth) return; // the button's own drawing must not trigger another
      renderedWidth = width;
      element.innerHTML = '';
      window.google.accounts.id.renderButton(element, {
        theme: 'outline',
        size: 'large',
        text: 'continue_with',
        shape: 'rectangular',
        width: Math.max(220, width),
      });
    };
    loadIdentityScript()
      .then(() => {
        if (cancelled || !window.google) return;
        window.google.accounts.id.initialize({
          client_id: clientId,
          callback: (response: { credential?: string }) => handler.current(response?.credential),
          ux_mode: 'popup',
        });
        render();
        setReady(true);
        if (typeof ResizeObserver !== 'undefined' && container.current) {
          observer = new ResizeObserver(() => render());
          observer.observe(container.current);
        }
      })
      .catch((error) => console.error('Failed to initialize Google Identity Services', error));
    return () => {
      cancelled = true;
      observer?.disconnect();
    };
  }, [clientId]);

  return (
    <div className="w-full">
      <div ref={container} className="flex w-full justify-center [&>div]:w-full" />
      {!ready ? <p className="text-center text-sm text-muted-foreground">Google Sign-In loading...</p> : null}
    </div>
  );
}
