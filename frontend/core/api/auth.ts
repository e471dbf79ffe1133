import type { HttpClient } from './http';
import { readLocal } from '@/core/auth/storage';
import { isObject } from '@/core/lib/reply';

export interface RegisterBody {
  first_name: string;
  last_name: string;
  email: string;
  password: string;
  phone?: string;
  company_name?: string;
  company_size?: string;
  affiliate_code?: string;
  aff?: string;
}

export interface GoogleAuthBody {
  id_token: string;
  profile_image?: string;
  affiliate_code?: string;
  aff?: string;
}

/** Sign-in, registration, renewal and password recovery. */
export function authApi(http: HttpClient) {
  // Signed-out operations: a 401 means wrong credentials, not an expired session, so it must
  // neither renew a previous session's token nor force a sign-out.
  const signedOut = (path: string, body: unknown) =>
    http.request(path, { method: 'POST', body: JSON.stringify(body), noRenewal: true });
  return {
    register: (body: RegisterBody) => signedOut('/auth/register', body),
    login: (body: { email: string; password: string }) => signedOut('/auth/login', body),
    logout: () => http.request('/auth/logout', { method: 'POST' }),
    googleAuth: (body: GoogleAuthBody) => signedOut('/auth/google', body),
    createDesktopHandshake: (options: { portfolio_id?: string | number; device_name?: string } = {}) =>
      http.sendJson('POST', '/auth/desktop/handshake', dropEmpty(options)),
    exchangeDesktopHandshake: (
      code: string,
      details: { device_os?: string; app_version?: string; device_name?: string } = {},
    ) => signedOut('/auth/desktop/exchange', { code, ...dropEmpty(details) }),
    refreshToken: () => {
      const raw = readLocal('tokens');
      if (!raw) return Promise.reject(new Error('No refresh token available'));
      let refreshToken: unknown;
      try {
        const parsed: unknown = JSON.parse(raw);
        refreshToken = isObject(parsed) ? parsed.refresh_token : undefined;
      } catch {
        return Promise.reject(new Error('No refresh token available'));
      }
      // A refused renewal must not renew itself; the caller decides what ends the session
      // (at page load that is only clearing the keys, so public pages stay where they are).
      return http.request('/auth/refresh', {
        method: 'POST',
        body: JSON.stringify({ refresh_token: refreshToken }),
        noRenewal: true,
      });
    },
    forgotPassword: (email: string) => signedOut('/auth/forgot-password', { email }),
    resetPassword: (token: string, password: string) =>
      signedOut('/auth/reset-password', { token, password }),
    /**
     * Starts a browser hand-off (only offered when the build enables it). Direct call with its
     * own error texts; resolves to the code and the address to open.
     */
    initBrowserHandoff: async (): Promise<{ code: string; url: string }> => {
      const response = await fetch(`${http.getBaseUrl()}/auth/handoff/init`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
        body: JSON.stringify({ client: 'desktop', app: 'vessra' }),
      });
      if (!response.ok) throw new Error(`Handoff init failed (${response.status})`);
      const reply: unknown = await response.json();
      const source = isObject(reply) && isObject(reply.message) ? reply.message : reply;
      const code = isObject(source) ? source.code : undefined;
      const url = isObject(source) ? source.url : undefined;
      if (typeof code !== 'string' || typeof url !== 'string' || !code || !url) {
        throw new Error('Backend did not return code/url');
      }
      return { code, url };
    },
  };
}

function dropEmpty<T extends object>(values: T): Partial<T> {
  return Object.fromEntries(Object.entries(values).filter(([, v]) => v !== undefined && v !== null && v !== '')) as Partial<T>;
}
