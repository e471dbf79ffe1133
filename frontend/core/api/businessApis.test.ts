import { afterEach, describe, expect, it, vi } from 'vitest';
import { catalogueApi } from './catalogue';
import { clientApi } from './clients';
import { HttpClient } from './http';
import { portfolioAdminApi } from './portfolioAdmin';
import { taxRateApi } from './taxRates';

const BASE = 'http://svc/business-api';

function recordRequests() {
  const calls: Array<{ url: string; method: string; body: unknown }> = [];
  vi.stubGlobal('localStorage', { getItem: () => null, setItem: () => {}, removeItem: () => {} });
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit) => {
      calls.push({ url, method: init.method ?? 'GET', body: init.body });
      return new Response('{"success":true}', { status: 200 });
    }),
  );
  return calls;
}

afterEach(() => vi.unstubAllGlobals());

describe('business operations', () => {
  it('build the paths, queries and bodies the service expects', async () => {
    const calls = recordRequests();
    const http = new HttpClient(BASE);
    await clientApi(http).getClientsOverview(7);
    await taxRateApi(http).updateTaxRate(7, 3, { code: '' });
    const wrapped = await catalogueApi(http).getProducts(7, 2);
    await catalogueApi(http).setProductActive(7, 9, false);
    expect(calls.map(({ url, method }) => `${method} ${url.slice(BASE.length)}`)).toEqual([
      'GET /portfolios/7/clients/overview?portfolio_id=7',
      'PATCH /portfolios/7/tax/rates/3?portfolio_id=7',
      'GET /portfolios/7/products?page=2',
      'PUT /portfolios/7/products/9',
    ]);
    expect(calls[1].body).toBe('{"code":""}');
    expect(calls[3].body).toBe('{"is_active":0}');
    expect(wrapped).toEqual({ data: { success: true } });
  });

  it('sends a new portfolio as multipart only with a logo, without null fields', async () => {
    const calls = recordRequests();
    const api = portfolioAdminApi(new HttpClient(BASE));
    await api.createPortfolio({ name: 'A', notes: null });
    await api.createPortfolio({ name: 'A', notes: null }, new Blob(['x'], { type: 'image/png' }));
    expect(calls[0].body).toBe('{"name":"A","notes":null}');
    const form = calls[1].body as FormData;
    expect(form.get('name')).toBe('A');
    expect(form.has('notes')).toBe(false);
    expect(form.get('logo')).toBeInstanceOf(Blob);
    await expect(api.uploadPortfolioLogo(1, {})).rejects.toThrow('uploadPortfolioLogo requires either a file or base64 payload');
  });
});
