// Leave types, and an employee's leave balances and requests, as the contract describes them.
// The portfolio is always named, so an employee number used by two businesses the user belongs
// to is never ambiguous.
import { http, seg, withQuery } from '@/core/api';
import { replyData, replyOutcome, type ReplyData } from '@/core/api/contract';

type Id = string | number;

export type LeaveTypeRecord = ReplyData<'createLeaveType'>['leave_type'];
export type LeaveSummary = ReplyData<'getLeaveSummary'>;
export type LeaveRequestRecord = ReplyData<'createLeaveRequest'>['request'];

const typesPath = (portfolioId: Id, id?: Id) =>
  withQuery(id === undefined ? '/leave/types' : `/leave/types/${seg(id)}`, { portfolio_id: portfolioId });
const employeePath = (portfolioId: Id, key: string, rest: string) =>
  withQuery(`/employees/${seg(key)}/leave/${rest}`, { portfolio_id: portfolioId });

export const leaveApi = {
  listTypes: async (portfolioId: Id, page?: number, limit?: number): Promise<{ rows: LeaveTypeRecord[]; total: number }> => {
    const data = await replyData(
      'listLeaveTypes',
      http.request(withQuery('/leave/types', { portfolio_id: portfolioId, page, limit })),
      'Failed to fetch leave types',
    );
    return { rows: data.items, total: data.total };
  },
  createType: async (portfolioId: Id, body: Record<string, unknown>): Promise<LeaveTypeRecord> =>
    (await replyData('createLeaveType', http.sendJson('POST', typesPath(portfolioId), body), 'Failed to save leave type'))
      .leave_type,
  updateType: async (portfolioId: Id, id: Id, body: Record<string, unknown>): Promise<LeaveTypeRecord> =>
    (await replyData('updateLeaveType', http.sendJson('PATCH', typesPath(portfolioId, id), body), 'Failed to save leave type'))
      .leave_type,
  deleteType: (portfolioId: Id, id: Id): Promise<string> =>
    replyOutcome(
      http.request(typesPath(portfolioId, id), { method: 'DELETE' }),
      'Failed to delete leave type',
      'Leave type deleted',
    ),
  summary: (portfolioId: Id, key: string): Promise<LeaveSummary> =>
    replyData('getLeaveSummary', http.request(employeePath(portfolioId, key, 'summary')), 'Failed to fetch leave balances'),
  requests: async (portfolioId: Id, key: string): Promise<LeaveRequestRecord[]> =>
    (
      await replyData(
        'listLeaveRequests',
        http.request(employeePath(portfolioId, key, 'requests')),
        'Failed to fetch leave requests',
      )
    ).items,
  createRequest: async (portfolioId: Id, key: string, body: Record<string, unknown>): Promise<LeaveRequestRecord> =>
    (
      await replyData(
        'createLeaveRequest',
        http.sendJson('POST', employeePath(portfolioId, key, 'requests'), body),
        'Failed to submit request.',
      )
    ).request,
  /**
   * Approve, reject or cancel (one reply shape). Approving beyond the balance is refused (409,
   * errors.beyond_balance) unless `beyondBalance` confirms it.
   */
  decide: async (
    portfolioId: Id,
    requestId: Id,
    action: 'approve' | 'reject' | 'cancel',
    beyondBalance = false,
  ): Promise<LeaveRequestRecord> =>
    (
      await replyData(
        'approveLeaveRequest',
        http.sendJson(
          'POST',
          `/portfolios/${seg(portfolioId)}/leave/requests/${seg(requestId)}/${action}`,
          beyondBalance ? { beyond_balance_confirmed: true } : {},
        ),
        'The request could not be updated',
      )
    ).request,
};
