import { afterEach, describe, expect, it, vi } from 'vitest';
import { recordRequests } from '@/core/testing/recordRequests';
import { catalogueApi } from './catalogue/api';
import { taxRatesApi } from './tax/api';

afterEach(() => vi.unstubAllGlobals());

describe('sales operations', () => {
  it('build the paths, queries and bodies the service expects', async () => {
    const calls = recordRequests();
    await taxRatesApi.update(7, 3, { code: '' });
    await catalogueApi.entries.list(7, { page: 2, search: '  web dev ', status: 'inactive' });
    await catalogueApi.entries.list(7);
    const reply = await catalogueApi.entries.setActive(7, 9, false);
    expect(calls.map((call) => call.line)).toEqual([
      'PATCH /portfolios/7/tax/rates/3?portfolio_id=7',
      'GET /portfolios/7/products?page=2&search=web+dev&status=inactive',
      'GET /portfolios/7/products?page=1',
      'PUT /portfolios/7/products/9',
    ]);
    expect(calls[0].body).toBe('{"code":""}');
    expect(calls[3].body).toBe('{"is_active":0}');
    // The reply itself, not wrapped.
    expect(reply).toEqual({ success: true });
  });
});
