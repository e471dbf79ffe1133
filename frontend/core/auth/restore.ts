import { isTokenExpired } from './jwt';
import { restoredTokenSet } from './signIn';
import { clearSignInKeys, pickTokenSet, readLocal, storeTokenSet, writeLocalJson, type TokenSet } from './storage';
import type { Portfolio, User } from './types';

export interface RestoredSession {
  user: User;
  portfolio: Portfolio;
  availablePortfolios: Portfolio[];
  tokens: TokenSet;
}

/**
 * Rebuilds the session from local storage at page load. An expired access token is renewed once
 * through `renew` (the service's refresh operation); anything unusable clears the sign-in keys.
 */
export async function restoreSession(renew: () => Promise<unknown>): Promise<RestoredSession | null> {
  const rawUser = readLocal('user');
  const rawPortfolio = readLocal('portfolio');
  const rawPortfolios = readLocal('availablePortfolios');
  const rawTokens = readLocal('tokens');
  const plainAccessToken = readLocal('access_token');
  if (!rawUser || !rawPortfolio || (!rawTokens && !plainAccessToken)) return null;

  let user: User;
  let portfolio: Portfolio;
  let availablePortfolios: Portfolio[];
  let tokens: TokenSet;
  try {
    user = JSON.parse(rawUser);
    portfolio = JSON.parse(rawPortfolio);
    const parsedList: unknown = rawPortfolios ? JSON.parse(rawPortfolios) : [];
    availablePortfolios = Array.isArray(parsedList) ? parsedList : [];
    if (rawTokens) {
      tokens = (pickTokenSet(JSON.parse(rawTokens)) ?? {}) as TokenSet;
    } else {
      const expires = Number.parseInt(readLocal('expires_in') ?? '', 10);
      tokens = {
        access_token: plainAccessToken ?? '',
        refresh_token: readLocal('refresh_token') ?? '',
        token_type: readLocal('token_type') || 'Bearer',
        expires_in: Number.isNaN(expires) ? 0 : expires,
      };
    }
    if (!user || typeof user !== 'object' || !portfolio || typeof portfolio !== 'object') throw new Error('not objects');
  } catch (error) {
    console.error('Error parsing stored auth data:', error);
    clearSignInKeys();
    return null;
  }

  if (tokens.access_token && !isTokenExpired(tokens.access_token)) {
    if (!rawTokens) writeLocalJson('tokens', tokens);
    return { user, portfolio, availablePortfolios, tokens };
  }

  if (!tokens.refresh_token) {
    clearSignInKeys();
    return null;
  }

  writeLocalJson('tokens', tokens);
  try {
    const renewed = restoredTokenSet(await renew());
    if (renewed && typeof renewed.access_token === 'string' && renewed.access_token) {
      const next = renewed as TokenSet;
      storeTokenSet(next);
      return { user, portfolio, availablePortfolios, tokens: next };
    }
    clearSignInKeys();
    return null;
  } catch (error) {
    console.error('Token refresh during restore failed', error);
    clearSignInKeys();
    return null;
  }
}
