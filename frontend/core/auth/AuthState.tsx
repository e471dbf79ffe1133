/**
 * The signed-in state: user, current portfolio, the portfolios the user may switch to and the
 * token set, mirrored in local storage until sign-out. One provider for the whole front end.
 */
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useInRouterContext, useNavigate } from 'react-router';
import { publicAssetUrl, session, setUnauthorizedHandler, type ApiReply } from '@/core/api';
import { isObject } from '@/core/lib/reply';
import { forgetReferral } from './referral';
import { restoreSession } from './restore';
import { SESSION_ENDED, SIGN_OUT_UNCONFIRMED, leaveSignInNotice } from './signInNotice';
import { portfolioList, preparePortfolioList, prepareSignIn, profileUser, signInPayload } from './signIn';
import {
  REDIRECT_AFTER_LOGIN_KEY,
  clearSignInKeys,
  formatAuthHeader,
  readLocal,
  removeLocal,
  storeTokenSet,
  writeLocal,
  writeLocalJson,
} from './storage';
import type { Portfolio, TokenSet, User } from './types';

export type { Portfolio, TokenSet, User } from './types';

export interface AcceptSignInOptions {
  /** Shown (thrown) when the answer lacks user, portfolio or tokens. */
  unexpectedMessage: string;
  /** Password sign-in re-reads the portfolio list with the new token. */
  fetchPortfolios?: boolean;
  /** Where the route guard came from (location state `from`). */
  from?: unknown;
}

export interface AuthState {
  user: User | null;
  currentPortfolio: Portfolio | null;
  availablePortfolios: Portfolio[];
  tokens: TokenSet | null;
  isAuthenticated: boolean;
  isLoading: boolean;
  login: (user: User, portfolio: Portfolio, availablePortfolios: Portfolio[], tokens: TokenSet) => void;
  logout: () => Promise<void>;
  forceLogout: () => void;
  switchPortfolio: (portfolio: Portfolio) => void;
  refreshPortfolios: () => Promise<void>;
  refreshProfile: () => Promise<void>;
  getAuthHeader: () => string | undefined;
  getUserDisplayName: () => string;
  patchLocalUser: (fields: Partial<User>) => void;
  /** Accepts the answer of any sign-in method, signs in and navigates on. Throws the unexpected-answer message. */
  acceptSignIn: (reply: ApiReply, options: AcceptSignInOptions) => Promise<void>;
}

const AuthContext = createContext<AuthState | null>(null);

/** The path the guard passed along, as a string. */
export function fromLocationPath(from: unknown): string | undefined {
  if (typeof from === 'string' && from.startsWith('/')) return from;
  if (isObject(from) && typeof from.pathname === 'string') {
    return `${from.pathname}${typeof from.search === 'string' ? from.search : ''}${typeof from.hash === 'string' ? from.hash : ''}`;
  }
  return undefined;
}

/** Where to go after a sign-in: a stored "redirectAfterLogin" (used up), the guard's origin, or the dashboard. */
export function pathAfterSignIn(from?: unknown): string {
  const stored = readLocal(REDIRECT_AFTER_LOGIN_KEY);
  if (stored) removeLocal(REDIRECT_AFTER_LOGIN_KEY);
  return stored || fromLocationPath(from) || '/dashboard';
}

/** Navigation that works with or without a router around the provider. */
function useReplaceNavigation(): (path: string) => void {
  const inRouter = useInRouterContext();
  // The condition never changes for a mounted provider, so the hook order is stable.
  // eslint-disable-next-line react-hooks/rules-of-hooks
  const navigate = inRouter ? useNavigate() : null;
  return useCallback(
    (path: string) => {
      if (navigate) navigate(path, { replace: true });
      else window.location.replace(path);
    },
    [navigate],
  );
}

const SIGN_OUT_WAIT_MS = 5_000;

function withTimeout<T>(promise: Promise<T>, ms: number): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('timed out')), ms);
    promise.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (error: unknown) => {
        clearTimeout(timer);
        reject(error instanceof Error ? error : new Error(String(error)));
      },
    );
  });
}

export function AuthProvider({ children }: { children: ReactNode }) {
  const [user, setUser] = useState<User | null>(null);
  const [portfolio, setPortfolio] = useState<Portfolio | null>(null);
  const [availablePortfolios, setAvailablePortfolios] = useState<Portfolio[]>([]);
  const [tokens, setTokens] = useState<TokenSet | null>(null);
  const [isLoading, setIsLoading] = useState(true);
  const replaceTo = useReplaceNavigation();

  // Latest values for callbacks that outlive a render (replies arriving later).
  const current = useRef({ user, portfolio, tokens });
  current.current = { user, portfolio, tokens };

  const login = useCallback((u: User, p: Portfolio, list: Portfolio[], t: TokenSet) => {
    forgetReferral(); // used by this sign-up, or moot for an account that exists
    setUser(u);
    setPortfolio(p);
    setAvailablePortfolios(list);
    setTokens(t);
    writeLocalJson('user', u);
    writeLocalJson('portfolio', p);
    writeLocalJson('availablePortfolios', list);
    writeLocalJson('tokens', t);
  }, []);

  const clearSession = useCallback(() => {
    setUser(null);
    setPortfolio(null);
    setAvailablePortfolios([]);
    setTokens(null);
    clearSignInKeys();
    forgetReferral();
    removeLocal('lastRoute');
    removeLocal('preferences');
    try {
      sessionStorage.clear();
    } catch {
      /* storage disabled */
    }
  }, []);

  // Sign-out ends the session at the service first (while the refresh token is still stored),
  // then here. When the service cannot be reached the browser still signs out, and the sign-in
  // view says that the session may live on until it expires.
  const logout = useCallback(async () => {
    let ended = true;
    try {
      await withTimeout(session.logout(), SIGN_OUT_WAIT_MS);
    } catch {
      ended = false;
    }
    clearSession();
    if (!ended) leaveSignInNotice(SIGN_OUT_UNCONFIRMED);
    replaceTo('/login');
  }, [clearSession, replaceTo]);

  const forceLogout = useCallback(() => {
    const { pathname, search, hash } = window.location;
    if (pathname !== '/login' && pathname !== '/signup') {
      writeLocal(REDIRECT_AFTER_LOGIN_KEY, `${pathname}${search}${hash}`);
    }
    clearSession();
    leaveSignInNotice(SESSION_ENDED);
    replaceTo('/login');
  }, [clearSession, replaceTo]);

  const switchPortfolio = useCallback((next: Portfolio) => {
    setPortfolio(next);
    writeLocalJson('portfolio', next);
    setAvailablePortfolios((list) => {
      const updated = list.map((entry) => ({ ...entry, is_default: String(entry.id) === String(next.id) ? 1 : 0 }));
      writeLocalJson('availablePortfolios', updated);
      return updated;
    });
  }, []);

  const refreshProfile = useCallback(async () => {
    try {
      const fetched = profileUser(await session.getProfile());
      if (!fetched) return;
      const avatar =
        publicAssetUrl(fetched.profile_image ?? undefined) ??
        publicAssetUrl(fetched.avatar_url ?? undefined) ??
        fetched.avatar_url;
      setUser((previous) => {
        const merged: User = { ...(previous ?? {}), ...fetched, avatar_url: avatar ?? null };
        writeLocalJson('user', merged);
        return merged;
      });
    } catch (error) {
      console.error('Failed to refresh profile', error);
    }
  }, []);

  const refreshPortfolios = useCallback(async () => {
    if (!current.current.tokens) return;
    try {
      const list = portfolioList(await session.getPortfolios());
      if (!list.length) return;
      const { user: u, portfolio: p } = current.current;
      const prepared = preparePortfolioList(list, p, u);
      setAvailablePortfolios(prepared);
      writeLocalJson('availablePortfolios', prepared);
    } catch (error) {
      console.error('Failed to refresh portfolios:', error);
    }
  }, []);

  const patchLocalUser = useCallback((fields: Partial<User>) => {
    setUser((previous) => {
      const merged: User = { ...(previous ?? {}), ...fields };
      writeLocalJson('user', merged);
      return merged;
    });
  }, []);

  const getAuthHeader = useCallback(() => {
    const t = current.current.tokens;
    return t?.access_token ? formatAuthHeader(t.token_type, t.access_token) : undefined;
  }, []);

  const getUserDisplayName = useCallback(() => {
    const u = current.current.user;
    if (!u) return '';
    return `${u.first_name ?? ''} ${u.last_name ?? ''}`.trim() || u.email || '';
  }, []);

  const acceptSignIn = useCallback(
    async (reply: ApiReply, { unexpectedMessage, fetchPortfolios, from }: AcceptSignInOptions) => {
      const answer = prepareSignIn(signInPayload(reply));
      if (!answer) throw new Error(unexpectedMessage);
      storeTokenSet(answer.tokens);
      let list = answer.availablePortfolios;
      if (fetchPortfolios) {
        try {
          const header = formatAuthHeader(answer.tokens.token_type, answer.tokens.access_token);
          const fetched = portfolioList(await session.getPortfolios(header));
          if (fetched.length) list = preparePortfolioList(fetched, answer.portfolio, answer.user);
        } catch (error) {
          console.warn('Portfolio list refresh failed, proceeding with current portfolio only', error);
        }
      }
      login(answer.user, answer.portfolio, list, answer.tokens);
      replaceTo(pathAfterSignIn(from));
    },
    [login, replaceTo],
  );

  // Page load: register the forced sign-out, then restore (renewing an expired token once).
  const restored = useRef(false);
  useEffect(() => {
    setUnauthorizedHandler(forceLogout);
    return () => setUnauthorizedHandler(null);
  }, [forceLogout]);
  useEffect(() => {
    if (restored.current) return; // development double-mount must not renew twice
    restored.current = true;
    restoreSession(() => session.refreshToken())
      .then((session) => {
        if (!session) return;
        setUser(session.user);
        setPortfolio(session.portfolio);
        setAvailablePortfolios(session.availablePortfolios);
        setTokens(session.tokens);
      })
      .finally(() => setIsLoading(false));
  }, []);

  // A new access token (sign-in, restore) brings fresh profile and portfolio list.
  const lastAccessToken = useRef<string | undefined>(undefined);
  useEffect(() => {
    const token = tokens?.access_token;
    if (!token || token === lastAccessToken.current) return;
    lastAccessToken.current = token;
    void refreshProfile();
    void refreshPortfolios();
  }, [tokens, refreshProfile, refreshPortfolios]);

  const value = useMemo<AuthState>(
    () => ({
      user,
      currentPortfolio: portfolio,
      availablePortfolios,
      tokens,
      isAuthenticated: Boolean(user && tokens),
      isLoading,
      login,
      logout,
      forceLogout,
      switchPortfolio,
      refreshPortfolios,
      refreshProfile,
      getAuthHeader,
      getUserDisplayName,
      patchLocalUser,
      acceptSignIn,
    }),
    [
      user,
      portfolio,
      availablePortfolios,
      tokens,
      isLoading,
      login,
      logout,
      forceLogout,
      switchPortfolio,
      refreshPortfolios,
      refreshProfile,
      getAuthHeader,
      getUserDisplayName,
      patchLocalUser,
      acceptSignIn,
    ],
  );

  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}

export function useAuth(): AuthState {
  const state = useContext(AuthContext);
  if (!state) throw new Error('useAuth must be used inside AuthProvider');
  return state;
}
