/**
 * Reading sign-in, profile and portfolio replies into the session's shape. Every sign-in method
 * (password, Google, desktop handshake, registration) goes through these.
 */
import { isObject, pickArray, type Json } from '@/core/lib/reply';
import type { Portfolio, SignInAnswer, TokenSet, User } from './types';

/** Where a sign-in reply keeps its payload. */
export function signInPayload(reply: unknown): Json {
  if (!isObject(reply)) return {};
  if (isObject(reply.data) && reply.data.user) return reply.data;
  if (isObject(reply.message) && reply.message.user) return reply.message;
  if (isObject(reply.message) && isObject(reply.message.data)) return reply.message.data;
  return {};
}

export function withDisplayName(user: User): User {
  const joined = `${user.first_name ?? ''} ${user.last_name ?? ''}`.trim();
  return { ...user, name: user.name || joined };
}

function roleFor(portfolio: Portfolio, user: User): string | undefined {
  return portfolio.role || user.portfolio_role || user.role;
}

/** Each entry gets the user's role in it and `is_default` 1 for the current portfolio, else 0. */
export function preparePortfolioList(list: Portfolio[], current: Portfolio | null, user: User | null): Portfolio[] {
  return list
    .filter((entry) => isObject(entry))
    .map((entry) => ({
      ...entry,
      role: roleFor(entry, user ?? {}),
      is_default: current && String(entry.id) === String(current.id) ? 1 : 0,
    }));
}

/** The parts of a sign-in payload, prepared; null when user, portfolio or tokens are missing. */
export function prepareSignIn(payload: Json): SignInAnswer | null {
  const { user, portfolio, tokens } = payload;
  if (!isObject(user) || !isObject(portfolio) || !isObject(tokens)) return null;
  const preparedUser = withDisplayName(user as User);
  const current = portfolio as Portfolio;
  const preparedPortfolio: Portfolio = {
    ...current,
    role: roleFor(current, preparedUser),
    is_default: current.is_default ?? 1,
  };
  const rawList = pickArray<Portfolio>(payload, 'available_portfolios', 'availablePortfolios');
  const availablePortfolios = rawList.length
    ? preparePortfolioList(rawList, preparedPortfolio, preparedUser)
    : [preparedPortfolio];
  return { user: preparedUser, portfolio: preparedPortfolio, tokens: tokens as TokenSet, availablePortfolios };
}

/** The token set in a renewal reply read at page load. */
export function restoredTokenSet(reply: unknown): Json | undefined {
  const candidates = [
    isObject(reply) && isObject(reply.data) ? reply.data.tokens : undefined,
    isObject(reply) ? reply.data : undefined,
    isObject(reply) && isObject(reply.message) ? reply.message.tokens : undefined,
    isObject(reply) ? reply.message : undefined,
    reply,
  ];
  let found = candidates.find((candidate) => isObject(candidate)) as Json | undefined;
  if (found && isObject(found.tokens)) found = found.tokens;
  return found;
}

/** The user in a profile reply, or undefined when it carries none with an id. */
export function profileUser(reply: unknown): User | undefined {
  if (!isObject(reply)) return undefined;
  let user: unknown;
  if (isObject(reply.data)) user = reply.data.user ?? reply.data;
  else if (isObject(reply.message)) {
    const message = reply.message;
    user = message.user ?? (isObject(message.data) ? message.data.user : undefined) ?? message;
  } else user = reply.user;
  return isObject(user) && user.id !== undefined && user.id !== null ? (user as User) : undefined;
}

/** The portfolio list of GET /portfolios. */
export function portfolioList(reply: unknown): Portfolio[] {
  return pickArray<Portfolio>(reply, 'data.portfolios', 'message', 'message.portfolios', 'portfolios', '', 'data');
}
