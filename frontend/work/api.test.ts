import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '@/core/api';
import { recordRequests } from '@/core/testing/recordRequests';
import { workApi } from './api';
import { inviteFailure } from './tasks/TaskInviteDialog';

afterEach(() => vi.unstubAllGlobals());

describe('work operations', () => {
  it('send the paths and bodies the service expects', async () => {
    const calls = recordRequests();
    await workApi.deleteProjectById(7, 3);
    await workApi.inviteUserToPortfolio(7, 'ann@example.test', '4');
    // The recorder's bare success carries no task: only what was sent matters here.
    await workApi.updateTaskStatus(7, 9, { status: 'review', completion_percentage: 75 }).catch(() => undefined);
    await workApi.updateTaskDueDate(7, 9, null).catch(() => undefined);
    expect(calls.map((c) => c.line)).toEqual([
      'DELETE /projects/3?portfolio_id=7',
      'POST /portfolios/7/invite',
      'PATCH /portfolios/7/tasks/9/status',
      'PATCH /portfolios/7/tasks/9/due-date',
    ]);
    // One role field, the role's id, as the members view sends it.
    expect(JSON.parse(String(calls[1].body))).toEqual({ email: 'ann@example.test', role_id: 4 });
    expect(JSON.parse(String(calls[3].body))).toEqual({ due_date: null });
  });

  it.each([
    ['{"success":false,"message":"User is already a member"}', 'User already in portfolio'],
    ['{"success":false,"message":"The email is invalid"}', 'Invalid email or role'],
    ['{"success":false,"message":"Mail is down"}', 'Mail is down'],
  ])('a refused invitation %s reads %s', (body, text) => {
    expect(inviteFailure(new ApiError(body, 422))).toBe(text);
  });
});
