import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createApiClient, setUnauthorizedHandler } from '@/core/api';
import { MemoryStorage } from '@/core/testing/memoryStorage';
import { isTokenExpired } from './jwt';
import { restoreSession } from './restore';
import { portfolioList, prepareSignIn, profileUser, signInPayload } from './signIn';
import { SIGN_IN_KEYS } from './storage';

const BASE = 'http://svc.test/business-api';
const b64url = (text: string) => Buffer.from(text, 'utf8').toString('base64url');
const jwt = (payload: object) => `h.${b64url(JSON.stringify(payload))}.s`;
const nowSeconds = () => Math.floor(Date.now() / 1000);

let storage: MemoryStorage;
let fetchMock: ReturnType<typeof vi.fn>;
beforeEach(() => {
  storage = new MemoryStorage();
  fetchMock = vi.fn();
  vi.stubGlobal('localStorage', storage);
  vi.stubGlobal('fetch', fetchMock);
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('isTokenExpired', () => {
  const url = jwt({ exp: nowSeconds() + 3600, note: '\u00ff\u00fe>>?' });
  it.each([
    ['a live token whose payload uses - and _', url, false],
    ['a token past exp', jwt({ exp: nowSeconds() - 1 }), true],
    ['a payload without exp', jwt({ sub: 1 }), false],
    ['not a JWT', 'garbage', true],
    ['an unreadable payload', 'a.!!!.b', true],
    ['nothing', '', true],
  ])('%s', (_name, token, expired) => {
    expect(isTokenExpired(token)).toBe(expired);
  });
  it('the fixture really uses the URL-safe characters', () => expect(url.split('.')[1]).toMatch(/[-_]/));
});

describe('restoreSession', () => {
  const user = { id: 1, first_name: 'Ann' };
  const portfolio = { id: 5, name: 'Shop' };
  const seed = (extra: Record<string, string>) => {
    storage.setItem('user', JSON.stringify(user));
    storage.setItem('portfolio', JSON.stringify(portfolio));
    for (const [key, value] of Object.entries(extra)) storage.setItem(key, value);
  };

  it('restores from the plain access token alone and writes "tokens"', async () => {
    const live = jwt({ exp: nowSeconds() + 600 });
    seed({ access_token: live, expires_in: '900' });
    const renew = vi.fn();
    const session = await restoreSession(renew);
    expect(renew).not.toHaveBeenCalled();
    const expected = { access_token: live, refresh_token: '', token_type: 'Bearer', expires_in: 900 };
    expect(session).toEqual({ user, portfolio, availablePortfolios: [], tokens: expected });
    expect(JSON.parse(storage.getItem('tokens')!)).toEqual(expected);
  });

  it('renews an expired token exactly once and keeps the new set', async () => {
    seed({ tokens: JSON.stringify({ access_token: jwt({ exp: 1 }), refresh_token: 'r1' }) });
    fetchMock.mockResolvedValueOnce(
      new Response(JSON.stringify({ success: true, data: { tokens: { access_token: 'fresh', refresh_token: 'r2' } } })),
    );
    const session = await restoreSession(() => createApiClient(BASE).session.refreshToken());
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(JSON.parse(fetchMock.mock.calls[0][1].body)).toEqual({ refresh_token: 'r1' });
    expect(session?.tokens).toEqual({ access_token: 'fresh', refresh_token: 'r2' });
    expect(storage.getItem('access_token')).toBe('fresh');
  });

  it('a refused renewal at load is not renewed again and clears every sign-in key without a forced sign-out', async () => {
    const onUnauthorized = vi.fn();
    setUnauthorizedHandler(onUnauthorized);
    seed({ tokens: JSON.stringify({ access_token: jwt({ exp: 1 }), refresh_token: 'r1' }), refresh_token: 'r1' });
    fetchMock.mockResolvedValue(new Response('{"success":false}', { status: 401 }));
    const session = await restoreSession(() => createApiClient(BASE).session.refreshToken());
    expect(session).toBeNull();
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(SIGN_IN_KEYS.filter((key) => storage.getItem(key) !== null)).toEqual([]);
    expect(onUnauthorized).not.toHaveBeenCalled();
    setUnauthorizedHandler(null);
  });

  it.each([
    ['an expired token without refresh token', { access_token: jwt({ exp: 1 }) }],
    ['unparsable stored user', { tokens: '{"access_token":"x"}', user: '{bad' }],
  ])('clears the keys for %s', async (_name, extra) => {
    seed(extra);
    expect(await restoreSession(vi.fn())).toBeNull();
    expect(storage.getItem('portfolio')).toBeNull();
  });

  it('does nothing without a stored user', async () => {
    storage.setItem('access_token', 'x');
    expect(await restoreSession(vi.fn())).toBeNull();
    expect(storage.getItem('access_token')).toBe('x');
  });
});

describe('sign-in answers', () => {
  const tokens = { access_token: 'a' };
  it('finds the payload in data, message or message.data', () => {
    expect(signInPayload({ data: { user: 1 } })).toEqual({ user: 1 });
    expect(signInPayload({ data: {}, message: { user: 2 } })).toEqual({ user: 2 });
    expect(signInPayload({ message: { data: { x: 1 } } })).toEqual({ x: 1 });
    expect(signInPayload({ message: 'Welcome' })).toEqual({});
  });

  it('names the user, gives roles and makes an empty list hold the current portfolio alone', () => {
    const answer = prepareSignIn({
      user: { first_name: '', last_name: 'Lee', portfolio_role: 'owner' },
      portfolio: { id: 5 },
      tokens,
      available_portfolios: [],
    })!;
    expect(answer.user.name).toBe('Lee');
    expect(answer.portfolio).toEqual({ id: 5, role: 'owner', is_default: 1 });
    expect(answer.availablePortfolios).toEqual([answer.portfolio]);
  });

  it('marks the current portfolio in a given list', () => {
    const answer = prepareSignIn({
      user: { role: 'member' },
      portfolio: { id: 2, role: 'admin', is_default: 0 },
      tokens,
      availablePortfolios: [{ id: 1 }, { id: 2, role: 'admin' }],
    })!;
    expect(answer.portfolio.is_default).toBe(0);
    expect(answer.availablePortfolios).toEqual([
      { id: 1, role: 'member', is_default: 0 },
      { id: 2, role: 'admin', is_default: 1 },
    ]);
  });

  it('refuses an answer without tokens', () => {
    expect(prepareSignIn({ user: {}, portfolio: { id: 1 } })).toBeNull();
  });

  it('reads profile users and portfolio lists along their chains', () => {
    expect(profileUser({ data: { user: { id: 1 } } })).toEqual({ id: 1 });
    expect(profileUser({ message: { data: { user: { id: 2 } } } })).toEqual({ id: 2 });
    expect(profileUser({ user: { id: 3 } })).toEqual({ id: 3 });
    expect(profileUser({ data: { name: 'no id' } })).toBeUndefined();
    expect(portfolioList({ data: { portfolios: [{ id: 1 }] } })).toEqual([{ id: 1 }]);
    expect(portfolioList({ message: [{ id: 2 }] })).toEqual([{ id: 2 }]);
    expect(portfolioList([{ id: 3 }])).toEqual([{ id: 3 }]);
    expect(portfolioList({ message: 'none' })).toEqual([]);
  });
});
