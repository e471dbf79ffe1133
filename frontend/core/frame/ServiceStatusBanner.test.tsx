// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { RETRY_DELAYS_MS, ServiceStatusBanner } from './ServiceStatusBanner';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const flush = () => act(async () => {});

describe('ServiceStatusBanner', () => {
  it('shows while the service is stopped, retries by itself and clears once it answers', async () => {
    vi.useFakeTimers();
    let up = false;
    const fetchMock = vi.fn(async (url: RequestInfo | URL) => {
      expect(String(url)).toBe('http://svc.test/api/health');
      if (!up) throw new TypeError('Failed to fetch');
      return new Response('{}', { status: 200 });
    });
    vi.stubGlobal('fetch', fetchMock);
    render(<ServiceStatusBanner base="http://svc.test/api/" />);
    await flush();
    expect(screen.getByRole('alert').textContent).toContain('cannot reach its service');

    // Still down at the first retry; the service starts before the second.
    await act(async () => vi.advanceTimersByTime(RETRY_DELAYS_MS[0]));
    expect(screen.queryByRole('alert')).not.toBeNull();
    up = true;
    await act(async () => vi.advanceTimersByTime(RETRY_DELAYS_MS[1]));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(fetchMock).toHaveBeenCalledTimes(3);
  });

  it('"Retry now" checks at once; an error status counts as unreachable', async () => {
    const replies = [new Response('', { status: 503 }), new Response('{}', { status: 200 })];
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => replies.shift()!),
    );
    render(<ServiceStatusBanner base="http://svc.test/api" />);
    await flush();
    fireEvent.click(screen.getByRole('button', { name: 'Retry now' }));
    await flush();
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
