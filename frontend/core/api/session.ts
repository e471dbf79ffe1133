// The session's own calls: sign-in, registration, renewal, password recovery, the signed-in
// user's profile and the portfolios the user may switch to.
import { readLocal } from '@/core/auth/storage';
import { isObject } from '@/core/lib/reply';
import { seg, type HttpClient } from './http';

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

function dropEmpty<T extends object>(values: T): Partial<T> {
  return Object.fromEntries(Object.entries(values).filter(([, v]) => v !== undefined && v !== null && v !== '')) as Partial<T>;
}

function storedRefreshToken(): unknown {
  const raw = readLocal('tokens');
  if (!raw) return undefined;
  try {
    const parsed: unknown = JSON.parse(raw);
    return isObject(parsed) ? parsed.refresh_token : undefined;
  } catch {
    return undefined;
  }
}

export function sessionApi(http: HttpClient) {
  // Signed-out operations: a 401 means wrong credentials, not an expired session, so it must
  // neither renew a previous session's token nor force a sign-out.
  const signedOut = (path: string, body: unknown) =>
    http.request(path, { method: 'POST', body: JSON.stringify(body), noRenewal: true });
  return {
    register: (body: RegisterBody) => signedOut('/auth/register', body),
    login: (body: { email: string; password: string }) => signedOut('/auth/login', body),
    /** Ends the session at the service: its refresh token stops working at once. */
    logout: () => {
      const refreshToken = storedRefreshToken();
      return signedOut('/auth/logout', typeof refreshToken === 'string' ? { refresh_token: refreshToken } : {});
    },
    googleAuth: (body: GoogleAuthBody) => signedOut('/auth/google', body),
    /** Finishes a sign-in that answered `two_factor_required` with the authenticator's code. */
    verifyTwoFactor: (challenge: string, code: string) => signedOut('/auth/two-factor/verify', { challenge, code }),
    exchangeDesktopHandshake: (code: string, details: { device_os?: string; app_version?: string; device_name?: string } = {}) =>
      signedOut('/auth/desktop/exchange', { code, ...dropEmpty(details) }),
    /** A refused renewal does not renew itself; the caller decides what ends the session. */
    refreshToken: () => {
      const refreshToken = storedRefreshToken();
      if (!refreshToken) return Promise.reject(new Error('No refresh token available'));
      return signedOut('/auth/refresh', { refresh_token: refreshToken });
    },
    forgotPassword: (email: string) => signedOut('/auth/forgot-password', { email }),
    /** Refused (422 on email) when the address already has an account. */
    checkEmail: (email: string) => signedOut('/auth/check-email', { email }),
    resetPassword: (token: string, password: string) => signedOut('/auth/reset-password', { token, password }),
    /** Starts a browser hand-off (only offered when the build enables it): the code and the address to open. */
    initBrowserHandoff: async (): Promise<{ code: string; url: string }> => {
      let reply: unknown;
      try {
        reply = await signedOut('/auth/handoff/init', { client: 'desktop', app: 'vessra' });
      } catch (error) {
        const status = isObject(error) && typeof error.status === 'number' ? error.status : 0;
        throw new Error(`Handoff init failed (${status})`);
      }
      const source =
        isObject(reply) && isObject(reply.message) ? reply.message : isObject(reply) && isObject(reply.data) ? reply.data : reply;
      const code = isObject(source) ? source.code : undefined;
      const url = isObject(source) ? source.url : undefined;
      if (typeof code !== 'string' || typeof url !== 'string' || !code || !url) {
        throw new Error('Backend did not return code/url');
      }
      return { code, url };
    },
    /** Reports a referral link click at sign-up; callers ignore the answer. */
    logAffiliateClick: (code: string) => http.request(`/aff/${seg(code)}`),
    getProfile: () => http.request('/auth/profile'),
    /** The user's portfolios; `authorization` names the token of a sign-in not stored yet. */
    getPortfolios: (authorization?: string) =>
      http.request('/portfolios', authorization ? { headers: { Authorization: authorization }, noRenewal: true } : {}),
  };
}
