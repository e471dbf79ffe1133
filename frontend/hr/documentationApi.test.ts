import { afterEach, describe, expect, it, vi } from 'vitest';
import { recordRequests } from '@/core/testing/recordRequests';
import { acknowledgementApi, documentApis, documentLists, warningsApi } from './documentationApi';

afterEach(() => vi.unstubAllGlobals());

describe('document operations', () => {
  it.each([
    ['policy', 'policies'],
    ['warning', 'warnings'],
    ['termination', 'terminations'],
  ] as const)('%s: the portfolio in the path, or in the query where the path has none', async (kind, path) => {
    const calls = recordRequests();
    const api = documentApis[kind];
    await api.send(5, 9);
    await api.emailPdf(5, 9);
    await api.pdf(5, 9);
    await api.update(5, 9, { title: 'x' });
    await api.remove(5, 9);
    expect(calls.map((c) => c.line)).toEqual([
      `POST /portfolios/5/${path}/9/send`,
      `POST /${path}/9/email-pdf?portfolio_id=5`,
      `GET /${path}/9/pdf?portfolio_id=5`,
      `PATCH /portfolios/5/${path}/9`,
      `DELETE /portfolios/5/${path}/9`,
    ]);
  });

  it('names the PDF asked for when a failure has no text of its own, else keeps the text', async () => {
    vi.stubGlobal('localStorage', { getItem: () => null, setItem: () => {}, removeItem: () => {} });
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => new Response('', { status: 404 })),
    );
    await expect(warningsApi.pdf(5, 9)).rejects.toThrow('Failed to download warning PDF (status 404)');
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => new Response('{"success":false,"message":"Not found"}', { status: 404 })),
    );
    await expect(warningsApi.pdf(5, 9)).rejects.toThrow('Not found');
  });

  it('counts an unsuccessful send as a failure', async () => {
    vi.stubGlobal('localStorage', { getItem: () => null, setItem: () => {}, removeItem: () => {} });
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => new Response('{"success":false,"message":"No e-mail"}', { status: 200 })),
    );
    await expect(warningsApi.send(5, 9)).rejects.toThrow('No e-mail');
  });

  it('acknowledges without the signed-in token', async () => {
    const tokens = JSON.stringify({ access_token: 'stored', token_type: 'Bearer' });
    vi.stubGlobal('localStorage', {
      getItem: (key: string) => (key === 'tokens' ? tokens : null),
      setItem: () => {},
      removeItem: () => {},
    });
    const fetch = vi.fn(async () => new Response('{"success":true}', { status: 200 }));
    vi.stubGlobal('fetch', fetch);
    await documentLists.warning(5).catch(() => undefined);
    const signedIn = (fetch.mock.calls[0] as unknown as [string, RequestInit])[1];
    expect(new Headers(signedIn.headers).get('Authorization')).toBe('Bearer stored');
    fetch.mockClear();
    await acknowledgementApi.acknowledge('tok', 'Thandi');
    const init = (fetch.mock.calls[0] as unknown as [string, RequestInit])[1];
    expect(new Headers(init.headers).get('Authorization')).toBeNull();
    expect(JSON.parse(String(init.body))).toEqual({ token: 'tok', name: 'Thandi' });
  });
});
