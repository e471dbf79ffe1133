import { vi } from 'vitest';
import { API_BASE_URL } from '@/core/config';

export interface RecordedRequest {
  /** Method and path after the API base: "GET /portfolios/7/products?page=1". */
  line: string;
  body: unknown;
}

/** Stubs fetch with `{"success":true}` replies and records what the front end sent. */
export function recordRequests(): RecordedRequest[] {
  const calls: RecordedRequest[] = [];
  vi.stubGlobal('localStorage', { getItem: () => null, setItem: () => {}, removeItem: () => {} });
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit) => {
      calls.push({ line: `${init.method ?? 'GET'} ${url.slice(API_BASE_URL.length)}`, body: init.body });
      return new Response('{"success":true}', { status: 200 });
    }),
  );
  return calls;
}
