import { afterEach, describe, expect, it, vi } from 'vitest';
import { setUnauthorizedHandler } from '@/core/api';
import { storeTokenSet } from '@/core/auth/storage';
import { API_BASE_URL } from '@/core/config';
import { MemoryStorage } from '@/core/testing/memoryStorage';
import { recordRequests } from '@/core/testing/recordRequests';
import { gatewaysApi, publicInvoiceApi } from './api';

afterEach(() => {
  vi.unstubAllGlobals();
  setUnauthorizedHandler(null);
});

describe('payment operations', () => {
  it('build the paths, queries and bodies the service expects', async () => {
    const calls = recordRequests();
    await gatewaysApi.update(7, 3, { is_active: false });
    await publicInvoiceApi.session('a b', { gateway_id: 3, amount: '10.00', item_name: 'Invoice #INV-1' });
    expect(calls.map((call) => call.line)).toEqual([
      'POST /portfolios/7/payment-gateways/3',
      'POST /public/invoices/payment-session?token=a+b',
    ]);
  });
});

describe('the public payment page', () => {
  it('sends no token and signs nobody out on a 401', async () => {
    vi.stubGlobal('localStorage', new MemoryStorage());
    storeTokenSet({ access_token: 'owner-token', refresh_token: 'r', token_type: 'Bearer' });
    const signedOut = vi.fn();
    setUnauthorizedHandler(signedOut);
    const fetch = vi.fn(async () => new Response('{"success":false,"message":"Unknown link"}', { status: 401 }));
    vi.stubGlobal('fetch', fetch);

    await expect(publicInvoiceApi.details('tok')).rejects.toThrow('Unknown link');
    expect(fetch).toHaveBeenCalledTimes(1);
    const [url, init] = fetch.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe(`${API_BASE_URL}/public/invoices/details?token=tok`);
    expect(init.headers).not.toHaveProperty('Authorization');
    expect(signedOut).not.toHaveBeenCalled();
  });
});
