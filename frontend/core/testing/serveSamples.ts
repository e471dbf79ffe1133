import { vi } from 'vitest';
import type { OperationId } from '@/core/api/contract';
import { API_BASE_URL } from '@/core/config';
import { sampleReply } from './contractSamples';

/**
 * Stubs fetch so every request is answered with the service's recorded reply of `operation`;
 * returns the request lines ("GET /portfolios/7/invoices/1") sent.
 */
export function serveSample(operation: OperationId): string[] {
  const lines: string[] = [];
  vi.stubGlobal('localStorage', { getItem: () => null, setItem: () => {}, removeItem: () => {} });
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit) => {
      lines.push(`${init.method ?? 'GET'} ${url.slice(API_BASE_URL.length)}`);
      return new Response(JSON.stringify(sampleReply(operation)), { status: 200 });
    }),
  );
  return lines;
}
