// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import { API_BASE_URL } from '@/core/config';
import { useTaskBoard } from './useTaskBoard';

vi.mock('@/core/lib/toast', () => ({ toast: vi.fn() }));

const STALE = 'This task was changed elsewhere. Reload to see the latest version.';

/** The service: one task whose version each accepted change raises; `refuse` answers the next change 409. */
function taskService() {
  const task = { id: 9, title: 'Draft the proposal', status: 'todo', priority: 'medium', version: 1 };
  const sent: { line: string; body: Record<string, unknown> }[] = [];
  const state = { refuse: false };
  vi.stubGlobal('localStorage', { getItem: () => null, setItem: () => {}, removeItem: () => {} });
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit) => {
      const line = `${init.method ?? 'GET'} ${url.slice(API_BASE_URL.length)}`;
      if (line.startsWith('GET')) return Response.json({ success: true, data: { tasks: [task] } });
      sent.push({ line, body: JSON.parse(String(init.body)) });
      if (state.refuse) return Response.json({ success: false, message: STALE, data: null, errors: null }, { status: 409 });
      task.version += 1;
      return Response.json({ success: true, data: { task } });
    }),
  );
  return { sent, state };
}

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('the task board', () => {
  it('bases each change on the version the last one replied with, and says when one was stale', async () => {
    const service = taskService();
    const { result } = renderHook(() => useTaskBoard(7));
    await waitFor(() => expect(result.current.tasks).toHaveLength(1));

    await act(() => result.current.changeStatus(result.current.tasks[0], 'in-progress', { drop: true }));
    await act(() => result.current.changePriority(result.current.tasks[0], 'urgent'));
    await act(() => result.current.changeDueDate(result.current.tasks[0], '2026-07-01'));
    expect(service.sent.map((s) => [s.line, s.body.version])).toEqual([
      ['PATCH /portfolios/7/tasks/9/status', 1],
      ['PATCH /portfolios/7/tasks/9/priority', 2],
      ['PATCH /portfolios/7/tasks/9/due-date', 3],
    ]);

    service.state.refuse = true;
    await act(() => result.current.changeStatus(result.current.tasks[0], 'review', { drop: true }));
    await waitFor(() => expect(result.current.error).toBe(STALE));
  });
});
