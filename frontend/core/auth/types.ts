import type { TokenSet } from './storage';

export type { TokenSet };

/** The signed-in user as the service sends it, plus `name` and a resolved `avatar_url`. */
export interface User {
  id?: string | number;
  first_name?: string;
  last_name?: string;
  email?: string;
  name?: string;
  phone?: string;
  role?: string;
  portfolio_role?: string;
  global_role?: string;
  profile_image?: string | null;
  avatar_url?: string | null;
  /** False until the address was confirmed through the link mailed to it. */
  email_verified?: boolean;
  /** A new address waiting for its confirmation link; the account keeps `email` until then. */
  pending_email?: string | null;
  [field: string]: unknown;
}

/** One business the user belongs to, with the user's `role` in it. */
export interface Portfolio {
  id: string | number;
  name?: string;
  trading_name?: string;
  industry?: string;
  role?: string;
  /** 1 for the current portfolio, else 0. */
  is_default?: number | boolean;
  logo_url?: string | null;
  logo_version?: string | number | null;
  updated_at?: string | null;
  [field: string]: unknown;
}

export interface SignInAnswer {
  user: User;
  portfolio: Portfolio;
  tokens: TokenSet;
  availablePortfolios: Portfolio[];
}
