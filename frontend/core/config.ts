/**
 * Build and runtime settings of the front end, resolved once when the page starts.
 * The desktop shell may inject `window.__VESSRA_CONFIG__` before the page runs.
 */

/** The shell's page-to-native bridge (present only inside the desktop program). */
export interface VessraBridge {
  invoke?: (command: string, args?: Record<string, unknown>) => Promise<unknown>;
  listen?: (event: string, callback: (event: unknown) => void) => Promise<() => void>;
  core?: { invoke?: (command: string, args?: Record<string, unknown>) => Promise<unknown> };
}

declare global {
  interface Window {
    __VESSRA_CONFIG__?: { apiBaseUrl?: string };
    __VESSRA__?: VessraBridge;
    /** A stand-alone invoke function some shells expose instead of the bridge object. */
    __VESSRA_INVOKE__?: (command: string, args?: Record<string, unknown>) => Promise<unknown>;
    __HANDSHAKE_URI__?: string;
    __APP_VERSION__?: string;
  }
}

export const DESKTOP_API_BASE_URL = 'http://127.0.0.1:8787/business-api';

interface BaseUrlSources {
  injected?: string | null;
  buildTime?: string | null;
  location?: { protocol: string; origin: string } | null;
}

/** Injected by the shell → build setting → same origin when served over http(s) → the local service. */
export function resolveApiBaseUrl({ injected, buildTime, location }: BaseUrlSources): string {
  if (injected && injected.trim()) return injected.trim();
  if (buildTime && buildTime.trim()) return buildTime.trim();
  if (location && (location.protocol === 'http:' || location.protocol === 'https:')) {
    return `${location.origin}/business-api`;
  }
  return DESKTOP_API_BASE_URL;
}

const env = import.meta.env;
const hasWindow = typeof window !== 'undefined';

export const API_BASE_URL = resolveApiBaseUrl({
  injected: hasWindow ? window.__VESSRA_CONFIG__?.apiBaseUrl : undefined,
  buildTime: env.VITE_API_BASE_URL as string | undefined,
  location: hasWindow ? window.location : undefined,
});

/** Google web client for the identity-services button; empty disables the web method. */
export const GOOGLE_WEB_CLIENT_ID: string = (env.VITE_GOOGLE_WEB_CLIENT_ID as string | undefined) ?? '';

/** The "Browser Handoff" button on the sign-in view is off unless the build says "true". */
export const HANDOFF_ENABLED: boolean = env.VITE_HANDOFF_ENABLED === 'true';

/** Base of links meant for people outside the app (shared invoice, contract and quote links). */
export const PUBLIC_LINK_BASE: string =
  (env.VITE_PUBLIC_LINK_BASE as string | undefined) ||
  (hasWindow && /^https?:$/.test(window.location.protocol) ? window.location.origin : '');

/** Address of the assistant chat service opened by "Try Vessra AI"; empty when not deployed. */
export const ASSISTANT_URL: string = (env.VITE_ASSISTANT_URL as string | undefined) ?? '';
