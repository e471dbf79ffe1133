import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage } from '@/core/testing/memoryStorage';
import { createApiClient } from './index';
import { SERVICE_UNREACHABLE, errorMessage, setPermissionDeniedHandler, setUnauthorizedHandler } from './http';

const BASE = 'http://svc.test/business-api';
let fetchMock: ReturnType<typeof vi.fn>;
let storage: MemoryStorage;

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });
const headersOf = (call: number) => (fetchMock.mock.calls[call][1]?.headers ?? {}) as Record<string, string>;
const urlOf = (call: number) => fetchMock.mock.calls[call][0] as string;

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
  setPermissionDeniedHandler(null);
  setUnauthorizedHandler(null);
});

describe('getAuthHeaders', () => {
  it.each([
    ['a stray colon after the type', { tokens: '{"access_token":"t1","token_type":"Bearer:"}' }, 'Bearer t1'],
    ['a set nested under message', { tokens: '{"message":{"access_token":"t2","token_type":"JWT"}}' }, 'JWT t2'],
    ['a set nested under tokens', { tokens: '{"tokens":{"access_token":"t3"}}' }, 'Bearer t3'],
    ['broken JSON falling back to the plain keys', { tokens: '{oops', access_token: 't4', token_type: ' Token ' }, 'Token t4'],
    ['only the plain token', { access_token: 't5' }, 'Bearer t5'],
    ['nothing stored', {}, undefined],
  ])('%s', (_name, stored, expected) => {
    for (const [key, value] of Object.entries(stored)) storage.setItem(key, value);
    expect(createApiClient(BASE).http.getAuthHeaders().Authorization).toBe(expected);
  });
});

describe('request pipeline', () => {
  it('sends a multipart upload with Authorization and Accept but no client-set Content-Type', async () => {
    storage.setItem('access_token', 'tok');
    fetchMock.mockResolvedValueOnce(json({ success: true }));
    const form = new FormData();
    form.append('avatar', new Blob(['x'], { type: 'image/png' }));
    await createApiClient(BASE).http.sendForm('POST', '/auth/profile/avatar', form);
    const init = fetchMock.mock.calls[0][1];
    expect(init.body).toBeInstanceOf(FormData);
    expect(init.headers).toEqual({ Authorization: 'Bearer tok', Accept: 'application/json' });
  });

  it('downloads bytes with the stored token and renews on 401 like any request', async () => {
    storage.setItem('tokens', JSON.stringify({ access_token: 'old', refresh_token: 'r1', token_type: 'Bearer' }));
    fetchMock
      .mockResolvedValueOnce(new Response('expired', { status: 401 }))
      .mockResolvedValueOnce(json({ success: true, message: { access_token: 'new', refresh_token: 'r2', expires_in: 900 } }))
      .mockResolvedValueOnce(new Response('%PDF-1.7', { status: 200, headers: { 'Content-Type': 'application/pdf' } }));
    const blob = await createApiClient(BASE).http.download('/portfolios/1/invoices/2/pdf');
    expect(await blob.text()).toBe('%PDF-1.7');
    expect(headersOf(2)).toEqual({ Authorization: 'Bearer new', Accept: '*/*' });
  });

  it('renews once on 401 and repeats the request with the new token', async () => {
    storage.setItem('tokens', JSON.stringify({ access_token: 'old', refresh_token: 'r1', token_type: 'Bearer' }));
    fetchMock
      .mockResolvedValueOnce(new Response('expired', { status: 401 }))
      .mockResolvedValueOnce(json({ success: true, message: { access_token: 'new', refresh_token: 'r2', expires_in: 900 } }))
      .mockResolvedValueOnce(json({ success: true, data: { id: 1 } }));
    const reply = await createApiClient(BASE).session.getProfile();
    expect(reply).toEqual({ success: true, data: { id: 1 } });
    expect(urlOf(1)).toBe(`${BASE}/auth/refresh`);
    expect(JSON.parse(fetchMock.mock.calls[1][1].body)).toEqual({ refresh_token: 'r1' });
    // The renewal goes through the same pipeline, without the expired token.
    expect(headersOf(1)).toEqual({ Accept: 'application/json', 'Content-Type': 'application/json' });
    expect(headersOf(2).Authorization).toBe('Bearer new');
    expect(JSON.parse(storage.getItem('tokens')!)).toMatchObject({ access_token: 'new', token_type: 'Bearer' });
    expect(storage.getItem('refresh_token')).toBe('r2');
    expect(storage.getItem('expires_in')).toBe('900');
  });

  it('signs out without a second renewal when the repeated request gets 401 too', async () => {
    const onUnauthorized = vi.fn();
    setUnauthorizedHandler(onUnauthorized);
    storage.setItem('tokens', JSON.stringify({ access_token: 'old', refresh_token: 'r1' }));
    storage.setItem('user', '{}');
    storage.setItem('portfolio', '{}');
    fetchMock
      .mockResolvedValueOnce(new Response('', { status: 401 }))
      .mockResolvedValueOnce(json({ success: true, tokens: { access_token: 'new', refresh_token: 'r2' } }))
      .mockResolvedValueOnce(new Response('', { status: 401 }));
    await expect(createApiClient(BASE).session.getPortfolios()).rejects.toThrow(
      'Authentication failed. Please log in again. (401)',
    );
    expect(fetchMock).toHaveBeenCalledTimes(3);
    expect(onUnauthorized).toHaveBeenCalledTimes(1);
    expect(['user', 'portfolio', 'tokens'].map((key) => storage.getItem(key))).toEqual([null, null, null]);
    const network = JSON.parse(storage.getItem('lastApiNetworkError')!);
    expect(network).toMatchObject({ endpoint: '/portfolios', error: 'Error: Authentication failed. Please log in again. (401)' });
    expect(network.options).toEqual({ headers: { Accept: 'application/json' }, method: 'GET' });
  });

  it('signs out at once on 401 when no refresh token is stored', async () => {
    const onUnauthorized = vi.fn();
    setUnauthorizedHandler(onUnauthorized);
    storage.setItem('access_token', 'only');
    fetchMock.mockResolvedValueOnce(new Response('', { status: 401 }));
    await expect(createApiClient(BASE).session.getProfile()).rejects.toThrow('(401)');
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(onUnauthorized).toHaveBeenCalledTimes(1);
  });

  it('reports a 403 with an empty body as a refusal with the empty object as message', async () => {
    const onRefusal = vi.fn();
    setPermissionDeniedHandler(onRefusal);
    storage.setItem('access_token', 'tok');
    fetchMock.mockResolvedValueOnce(new Response('', { status: 403, statusText: 'Forbidden' }));
    await expect(createApiClient(BASE).http.sendJson('POST', '/portfolios/7/clients', { name: 'A' })).rejects.toThrow(
      'HTTP error! status: 403',
    );
    expect(onRefusal).toHaveBeenCalledWith({
      message: {},
      errors: undefined,
      status: 403,
      endpoint: '/portfolios/7/clients',
      url: `${BASE}/portfolios/7/clients`,
    });
    const record = JSON.parse(storage.getItem('lastApiError')!);
    expect(record).toMatchObject({ status: 403, statusText: 'Forbidden', body: '', endpoint: '/portfolios/7/clients' });
    expect(record.options).toEqual({
      method: 'POST',
      headers: { Accept: 'application/json', 'Content-Type': 'application/json' },
    });
  });

  it('reports a 200 refusal naming required permissions and still returns the reply', async () => {
    const onRefusal = vi.fn();
    setPermissionDeniedHandler(onRefusal);
    const body = { success: false, errors: { required_permissions: ['invoices.create'] } };
    fetchMock.mockResolvedValueOnce(json(body));
    await expect(createApiClient(BASE).http.request('/portfolios/1/invoices')).resolves.toEqual(body);
    expect(onRefusal).toHaveBeenCalledWith(expect.objectContaining({ status: 200, message: body, errors: body.errors }));
  });

  it('throws the whole reply text for a 422 and reports no refusal', async () => {
    const onRefusal = vi.fn();
    setPermissionDeniedHandler(onRefusal);
    const text = '{"success":false,"message":"x"}';
    fetchMock.mockResolvedValueOnce(new Response(text, { status: 422 }));
    await expect(
      createApiClient(BASE).session.register({ first_name: 'a', last_name: 'b', email: 'e', password: 'p' }),
    ).rejects.toThrow(text);
    expect(onRefusal).not.toHaveBeenCalled();
  });

  it('reports "insufficient permissions" messages in failure replies of any status', async () => {
    const onRefusal = vi.fn();
    setPermissionDeniedHandler(onRefusal);
    fetchMock.mockResolvedValueOnce(json({ success: false, error: { message: 'Insufficient Permissions here' } }, 400));
    await expect(createApiClient(BASE).http.request('/x')).rejects.toThrow();
    expect(onRefusal).toHaveBeenCalledWith(expect.objectContaining({ status: 400 }));
  });

  it('rethrows network failures after recording them', async () => {
    fetchMock.mockRejectedValueOnce(new TypeError('Failed to fetch'));
    await expect(createApiClient(BASE).session.getProfile()).rejects.toThrow(SERVICE_UNREACHABLE);
    expect(JSON.parse(storage.getItem('lastApiNetworkError')!).error).toBe('TypeError: Failed to fetch');
  });
});

describe('errorMessage', () => {
  it.each([
    [new Error('{"success":false,"message":"Token expired"}'), 'Token expired'],
    [new Error('{"error":{"message":"Bad link"}}'), 'Bad link'],
    [new Error('{"success":false}'), 'fallback'],
    [new Error('Failed to fetch'), 'Failed to fetch'],
    [new Error(''), 'fallback'],
    ['plain', 'plain'],
    [{ success: false, message: 'Name is taken' }, 'Name is taken'],
    [{ success: false, message: { errors: {} } }, 'fallback'],
  ])('%s', (error, expected) => {
    expect(errorMessage(error, 'fallback')).toBe(expected);
  });
});

describe('renewal shared between requests', () => {
  it('requests failing together send one renewal and both repeat with the new token', async () => {
    storage.setItem('tokens', JSON.stringify({ access_token: 'old', refresh_token: 'r1' }));
    let releaseRefresh: (response: Response) => void = () => {};
    fetchMock.mockImplementation(async (url: string, init: RequestInit) => {
      if (url.endsWith('/auth/refresh')) return new Promise<Response>((resolve) => (releaseRefresh = resolve));
      const auth = (init.headers as Record<string, string>).Authorization;
      return auth === 'Bearer new' ? json({ success: true, path: url }) : new Response('', { status: 401 });
    });
    const api = createApiClient(BASE);
    const both = Promise.all([api.session.getProfile(), api.session.getPortfolios()]);
    await vi.waitFor(() => expect(fetchMock.mock.calls.filter(([u]) => u.endsWith('/auth/refresh'))).toHaveLength(1));
    releaseRefresh(json({ success: true, message: { access_token: 'new', refresh_token: 'r2' } }));
    const [profile, portfolios] = await both;
    expect([profile.success, portfolios.success]).toEqual([true, true]);
    expect(fetchMock.mock.calls.filter(([u]) => u.endsWith('/auth/refresh'))).toHaveLength(1);
  });

  it('a 401 for a token already replaced by another renewal repeats without renewing', async () => {
    storage.setItem('tokens', JSON.stringify({ access_token: 'old', refresh_token: 'r1' }));
    fetchMock.mockImplementationOnce(async () => {
      // Meanwhile another request renewed the session.
      storage.setItem('tokens', JSON.stringify({ access_token: 'new', refresh_token: 'r2' }));
      return new Response('', { status: 401 });
    });
    fetchMock.mockResolvedValueOnce(json({ success: true }));
    await expect(createApiClient(BASE).session.getProfile()).resolves.toEqual({ success: true });
    expect(fetchMock).toHaveBeenCalledTimes(2);
    expect(headersOf(1).Authorization).toBe('Bearer new');
  });
});
